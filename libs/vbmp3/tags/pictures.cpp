#include "tags/pictures.h"

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>

#include <vector>

#include "engine/coded_source.h"
#include "log.h"
#include "tags/bytes.h"
#include "tags/coded_tags.h"
#include "tags/file_io.h"
#include "tags/id3.h"
#include "tags/probe.h"
#include "tags/riff.h"

namespace vbmp3::tags {
namespace {

// A tag larger than this is not read for its picture.
constexpr int64_t kMaxTagBytes = kMaxPictureBytes + (4 << 20);

const unsigned char* U(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
uint32_t Be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
void PutBe32(std::string* s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<char>(v >> shift & 0xFF));
}
void PutSyncSafe(std::string* s, uint32_t v) {
    for (int shift = 21; shift >= 0; shift -= 7) s->push_back(static_cast<char>(v >> shift & 0x7F));
}

TagLib::ByteVector Bytes(std::string_view s) {
    return TagLib::ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// The tag at `offset` of the file, read whole when it is not too large.
std::string ReadId3v2At(const InputFile& file, int64_t offset, int64_t limit) {
    const std::string head = file.Read(offset, 10);
    const int64_t total = Id3v2TotalSize(head);
    if (total == 0 || total > limit || total > kMaxTagBytes) return {};
    return file.Read(offset, total);
}

// An APIC frame of the given tag version holding the front cover.
std::string ApicFrame(int version, std::string_view data) {
    std::string body(1, '\0');  // ISO-8859-1 description
    body += PictureMime(data);
    body += '\0';
    body += '\x03';  // front cover
    body += '\0';    // empty description
    body.append(data);
    std::string frame = "APIC";
    if (version == 4) {
        PutSyncSafe(&frame, static_cast<uint32_t>(body.size()));
    } else {
        PutBe32(&frame, static_cast<uint32_t>(body.size()));
    }
    frame.append(2, '\0');
    return frame + body;
}

// The tag with its APIC frames replaced by one holding data (none when
// empty), every other frame copied byte for byte. False when the tag is laid
// out in a way this does not copy (version 2.2, unsynchronisation, an
// extended header, frames that do not parse): TagLib renders those.
bool SpliceApic(std::string_view tag, std::string_view data, std::string* out) {
    const unsigned char* h = U(tag);
    const int version = h[3];
    const int flags = h[5];
    if ((version != 3 && version != 4) || (flags & 0xC0)) return false;
    const bool footer = version == 4 && (flags & 0x10);
    const size_t end = tag.size() - (footer ? 10 : 0);
    std::string frames;
    size_t pos = 10;
    while (pos + 10 <= end && tag[pos] != 0) {
        for (size_t i = 0; i < 4; ++i) {
            const char c = tag[pos + i];
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        }
        const unsigned char* f = h + pos + 4;
        if (version == 4 && ((f[0] | f[1] | f[2] | f[3]) & 0x80)) return false;
        const uint32_t size = version == 4 ? (uint32_t(f[0]) << 21 | uint32_t(f[1]) << 14 |
                                              uint32_t(f[2]) << 7 | f[3])
                                           : Be32(f);
        if (size > end - pos - 10) return false;
        if (tag.compare(pos, 4, "APIC") != 0) frames.append(tag.substr(pos, 10 + size));
        pos += 10 + size;
    }
    for (size_t i = pos; i < end; ++i) {
        if (tag[i] != 0) return false;  // something after the padding
    }
    if (!data.empty()) frames += ApicFrame(version, data);
    out->clear();
    if (frames.empty()) return true;  // a tag needs a frame: none is left
    if (frames.size() >= (1u << 28)) return false;
    std::string head = "ID3";
    head += static_cast<char>(version);
    head += '\0';
    head += static_cast<char>(flags);
    PutSyncSafe(&head, static_cast<uint32_t>(frames.size()));
    *out = head + frames;
    if (footer) *out += "3DI" + head.substr(3);
    return true;
}

// The same through TagLib, as version 2.4.
bool RenderApic(std::string_view tag, std::string_view data, std::string* out) {
    TagLib::ByteVectorStream stream(Bytes(tag));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* t = file.ID3v2Tag(true);
    if (!t) return false;
    SetApic(t, data);
    out->clear();
    if (t->frameList().isEmpty()) return true;
    const TagLib::ByteVector v = t->render(TagLib::ID3v2::v4);
    out->assign(v.data(), v.size());
    return true;
}

// The ID3v2 tag at the start of bytes for a rewrite: false when a tag's
// header announces more than there is (it is not rewritten, as by the tag
// writer), else the tag (empty when there is none).
bool RewritableId3v2(std::string_view bytes, std::string_view* tag) {
    const int64_t total = Id3v2TotalSize(bytes.substr(0, 10));
    if (total > static_cast<int64_t>(bytes.size())) return false;
    *tag = bytes.substr(0, static_cast<size_t>(total));
    return true;
}

// The tag (possibly empty: none yet) with its pictures replaced.
bool NewId3v2(std::string_view tag, std::string_view data, std::string* out) {
    if (tag.empty()) {
        out->clear();
        if (data.empty()) return true;
        const std::string frame = ApicFrame(4, data);
        std::string head = "ID3\x04";
        head += '\0';
        head += '\0';
        PutSyncSafe(&head, static_cast<uint32_t>(frame.size()));
        *out = head + frame;
        return true;
    }
    return SpliceApic(tag, data, out) || RenderApic(tag, data, out);
}

bool PictureOfId3v2Bytes(std::string_view tag, Picture* out) {
    if (tag.empty()) return false;
    TagLib::ByteVectorStream stream(Bytes(tag));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    return file.hasID3v2Tag() && PictureOfId3v2(file.ID3v2Tag(), out);
}

// A FLAC picture block (header included) holding the front cover.
std::string FlacPictureBlock(std::string_view data) {
    const std::string mime = PictureMime(data);
    uint32_t width = 0, height = 0;
    PictureSize(data, &width, &height);
    std::string body;
    PutBe32(&body, 3);
    PutBe32(&body, static_cast<uint32_t>(mime.size()));
    body += mime;
    PutBe32(&body, 0);  // description
    PutBe32(&body, width);
    PutBe32(&body, height);
    PutBe32(&body, 24);  // colour depth
    PutBe32(&body, 0);   // not indexed
    PutBe32(&body, static_cast<uint32_t>(data.size()));
    body.append(data);
    std::string block(1, '\x06');
    block += static_cast<char>(body.size() >> 16 & 0xFF);
    block += static_cast<char>(body.size() >> 8 & 0xFF);
    block += static_cast<char>(body.size() & 0xFF);
    return body.size() < (1u << 24) ? block + body : std::string();
}

// A native FLAC file's metadata blocks with the picture blocks replaced
// (the new one before the padding), every other block byte for byte but for
// the last-block flag. False when the file does not start with "fLaC" and
// whole blocks.
bool SpliceFlac(std::string_view image, std::string_view data, std::string* head, size_t* audio) {
    if (image.substr(0, 4) != "fLaC") return false;
    std::vector<std::string> blocks;
    size_t pos = 4;
    bool last = false;
    while (!last) {
        if (pos + 4 > image.size()) return false;
        const unsigned char* b = U(image) + pos;
        last = b[0] & 0x80;
        const int type = b[0] & 0x7F;
        const size_t length = size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
        if (type == 127 || length > image.size() - pos - 4) return false;
        if (type != 6) blocks.emplace_back(image.substr(pos, 4 + length));
        pos += 4 + length;
    }
    if (blocks.empty() || (U(blocks[0])[0] & 0x7F) != 0) return false;  // STREAMINFO first
    if (!data.empty()) {
        const std::string picture = FlacPictureBlock(data);
        if (picture.empty()) return false;
        size_t at = blocks.size();
        for (size_t i = 1; i < blocks.size(); ++i) {
            if ((U(blocks[i])[0] & 0x7F) == 1) {  // padding
                at = i;
                break;
            }
        }
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), picture);
    }
    *head = "fLaC";
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::string& b = blocks[i];
        b[0] = static_cast<char>((b[0] & 0x7F) | (i + 1 == blocks.size() ? 0x80 : 0));
        *head += b;
    }
    *audio = pos;
    return true;
}

// A RIFF image with the first chunk named `id` (or `alt`) holding
// `content` in place of its data; appended when there is none, left out when
// content is empty.
bool ReplaceChunk(const std::string& path, const std::string& all, const RiffLayout& riff,
                  const char* id, const char* alt, const std::string& content) {
    std::string body = riff.form;
    bool placed = false;
    auto put = [&](const char* name, std::string_view data) {
        if (data.empty()) return;
        body += ChunkHeader(name, static_cast<uint32_t>(data.size()));
        body.append(data);
        if (data.size() & 1) body.push_back('\0');
    };
    for (const RiffChunk& c : riff.chunks) {
        if (!placed && (c.id == id || c.id == alt)) {
            put(c.id.c_str(), content);
            placed = true;
            continue;
        }
        put(c.id.c_str(), std::string_view(all).substr(static_cast<size_t>(c.dataOffset),
                                                        static_cast<size_t>(c.size)));
    }
    if (!placed) put(id, content);
    if (body.size() > 0xFFFFFFFFu) return false;
    return AtomicReplace(path, {ChunkHeader("RIFF", static_cast<uint32_t>(body.size())), body});
}

}  // namespace

std::string PictureMime(std::string_view d) {
    if (d.size() >= 3 && U(d)[0] == 0xFF && U(d)[1] == 0xD8 && U(d)[2] == 0xFF) return "image/jpeg";
    if (d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "image/png";
    return {};
}

bool PictureSize(std::string_view d, uint32_t* width, uint32_t* height) {
    const std::string mime = PictureMime(d);
    if (mime == "image/png") {
        if (d.size() < 24 || d.substr(12, 4) != "IHDR") return false;
        *width = Be32(U(d) + 16);
        *height = Be32(U(d) + 20);
        return true;
    }
    if (mime != "image/jpeg") return false;
    size_t pos = 2;
    while (pos + 9 <= d.size()) {
        if (U(d)[pos] != 0xFF) return false;
        const unsigned marker = U(d)[pos + 1];
        if (marker == 0xFF) {
            ++pos;  // fill byte
            continue;
        }
        const uint32_t length = Be16(U(d) + pos + 2);
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            *height = Be16(U(d) + pos + 5);
            *width = Be16(U(d) + pos + 7);
            return true;
        }
        if (length < 2) return false;
        pos += 2 + length;
    }
    return false;
}

bool PictureOfId3v2(TagLib::ID3v2::Tag* tag, Picture* out) {
    if (!tag) return false;
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    bool front = false;
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        const auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!apic || apic->picture().isEmpty() ||
            apic->picture().size() > static_cast<unsigned>(kMaxPictureBytes))
            continue;
        const int type = apic->type();
        if (PreferPicture(chosen != nullptr, front, type)) {
            chosen = apic;
            front = type == 3;
        }
    }
    if (!chosen) return false;
    const TagLib::ByteVector data = chosen->picture();
    out->data.assign(data.data(), data.size());
    out->mime = chosen->mimeType().to8Bit(true);
    if (out->mime.empty() || out->mime == "-->") out->mime = PictureMime(out->data);
    return true;
}

void SetApic(TagLib::ID3v2::Tag* tag, std::string_view data) {
    tag->removeFrames("APIC");
    if (data.empty()) return;
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setTextEncoding(TagLib::String::Latin1);
    frame->setMimeType(TagLib::String(PictureMime(data)));
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(Bytes(data));
    tag->addFrame(frame);
}

bool ReadPicture(const std::string& path, Picture* out) {
    if (engine::LooksCoded(path)) return ReadCodedPicture(path, out);
    InputFile file(path);
    if (!file.ok()) return false;
    const RiffLayout riff = ReadRiff(file);
    std::string tag;
    if (!riff.riff) {
        tag = ReadId3v2At(file, 0, file.size());
    } else {
        if (const RiffChunk* c = riff.Id3Chunk()) tag = ReadId3v2At(file, c->dataOffset, c->size);
        const RiffChunk* data = riff.Find("data");
        if (tag.empty() && data) tag = ReadId3v2At(file, data->dataOffset, data->size);
    }
    return PictureOfId3v2Bytes(tag, out);
}

bool WritePicture(const std::string& path, std::string_view data) {
    if (!data.empty() &&
        (PictureMime(data).empty() || static_cast<int64_t>(data.size()) > kMaxPictureBytes))
        return false;
    if (!IsWritableFile(path)) return false;
    std::string all;
    if (engine::LooksCoded(path)) {
        // A native FLAC file's blocks are spliced; other formats (and FLAC
        // laid out otherwise) go through TagLib, which reads the file itself.
        std::string head;
        size_t audio = 0;
        if (InputFile(path).Read(0, 4) == "fLaC" && ReadWholeFile(path, &all) &&
            SpliceFlac(all, data, &head, &audio))
            return AtomicReplace(path, {head, std::string_view(all).substr(audio)});
        return WriteCodedPicture(path, data);
    }
    const Probe p = ProbeFile(path, kProbeStream);
    if (!ReadWholeFile(path, &all) || all.empty() || static_cast<int64_t>(all.size()) != p.size)
        return false;
    std::string tag;
    switch (p.container) {
        case Container::kMpeg: {
            std::string_view old;
            if (!p.stream.found || !RewritableId3v2(all, &old) || !NewId3v2(old, data, &tag))
                return false;
            return AtomicReplace(path, {tag, std::string_view(all).substr(old.size())});
        }
        case Container::kRmp: {
            const RiffChunk* c = p.riff.Find("data");
            if (!c) return false;
            const std::string_view stream =
                std::string_view(all).substr(static_cast<size_t>(c->dataOffset),
                                             static_cast<size_t>(c->size));
            std::string_view old;
            if (!RewritableId3v2(stream, &old) || !NewId3v2(old, data, &tag)) return false;
            return ReplaceChunk(path, all, p.riff, "data", "data",
                                tag + std::string(stream.substr(old.size())));
        }
        case Container::kWave: {
            const RiffChunk* c = p.riff.Id3Chunk();
            std::string_view old;
            if (c && !RewritableId3v2(std::string_view(all).substr(static_cast<size_t>(c->dataOffset),
                                                                   static_cast<size_t>(c->size)),
                                      &old))
                return false;
            if (!NewId3v2(old, data, &tag)) return false;
            return ReplaceChunk(path, all, p.riff, "id3 ", "ID3 ", tag);
        }
        case Container::kNone:
            break;
    }
    return false;
}

}  // namespace vbmp3::tags
