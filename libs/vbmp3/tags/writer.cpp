#include "tags/writer.h"

#include <commentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>
#include <wavfile.h>

#include <cstring>
#include <memory>

#include "engine/coded_source.h"
#include "tags/coded_tags.h"
#include "tags/file_io.h"
#include "tags/genres.h"
#include "tags/probe.h"
#include "text/text_codec.h"

namespace vbmp3::tags {
namespace {

using text::CutCp932;
using text::CutUtf8;
using text::FillField;
using text::ReadField;
using text::Utf8ToCp932;

TagLib::String Utf8(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

void SetTextFrame(TagLib::ID3v2::Tag* t, const char* id, const std::string& text) {
    t->removeFrames(id);
    if (text.empty()) return;
    auto* f = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    f->setText(Utf8(text));
    t->addFrame(f);
}

// Sets the fields on an ID3v2 tag; every other frame is kept.
void SetFields(TagLib::ID3v2::Tag* t, const TagFields& f) {
    SetTextFrame(t, "TIT2", f.title);
    SetTextFrame(t, "TPE1", f.artist);
    SetTextFrame(t, "TALB", f.album);
    for (const char* id : {"TYER", "TDAT", "TIME"}) t->removeFrames(id);
    SetTextFrame(t, "TDRC", WholeYear(f));

    TagLib::ID3v2::CommentsFrame* plain = nullptr;
    for (TagLib::ID3v2::Frame* frame : t->frameList("COMM")) {
        auto* c = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame);
        if (c && c->description().isEmpty()) {
            plain = c;
            break;
        }
    }
    if (f.comment.empty()) {
        if (plain) t->removeFrame(plain);
    } else {
        if (!plain) {
            plain = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
            plain->setLanguage("eng");
            t->addFrame(plain);
        }
        plain->setTextEncoding(TagLib::String::UTF8);
        plain->setText(Utf8(f.comment));
    }

    if (f.genre >= 0 && f.genre < kGenreCount) {
        const std::string_view name = GenreName(f.genre);
        SetTextFrame(t, "TCON", name.empty() ? std::to_string(f.genre) : std::string(name));
    } else if (!f.genreText.empty()) {
        SetTextFrame(t, "TCON", f.genreText);
    } else {
        // No genre chosen: a genre of the tag's own wording (no number) stays.
        TagFields old;
        const auto& frames = t->frameList("TCON");
        if (!frames.isEmpty()) ParseGenre(frames.front()->toString().to8Bit(true), &old);
        if (old.genre >= 0 || old.genreText.empty()) t->removeFrames("TCON");
    }
}

// A legacy field of the ID3v1 tag: ASCII and CP932-encodable text as CP932,
// anything else as UTF-8, cut at the width on a character boundary.
void PutV1(char* field, size_t width, const std::string& text) {
    std::string cp932;
    std::string_view cut;
    if (Utf8ToCp932(text, &cp932)) {
        cut = CutCp932(cp932, width);
    } else {
        cut = CutUtf8(text, width);
    }
    std::memset(field, 0, width);
    std::memcpy(field, cut.data(), cut.size());
}

std::string RenderV1(const TagFields& f, const std::string& old) {
    char t[128] = {'T', 'A', 'G'};
    PutV1(t + 3, 30, f.title);
    PutV1(t + 33, 30, f.artist);
    PutV1(t + 63, 30, f.album);
    PutV1(t + 93, 4, f.year);
    // An ID3v1.1 track number of the old tag is kept.
    const bool track = old.size() == 128 && old[125] == 0 && old[126] != 0;
    PutV1(t + 97, track ? 28 : 30, f.comment);
    if (track) t[126] = old[126];
    t[127] = static_cast<char>(f.genre >= 0 && f.genre < kGenreCount ? f.genre : 255);
    return std::string(t, 128);
}

std::string RenderV2(const std::string& oldTag, const TagFields& f) {
    if (oldTag.empty()) {
        TagLib::ID3v2::Tag t;
        SetFields(&t, f);
        const TagLib::ByteVector v = t.render(TagLib::ID3v2::v4);
        return std::string(v.data(), v.size());
    }
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(oldTag.data(), static_cast<unsigned>(oldTag.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* t = file.ID3v2Tag(true);
    SetFields(t, f);
    const TagLib::ByteVector v = t->render(TagLib::ID3v2::v4);
    return std::string(v.data(), v.size());
}

bool Differs(const TagFields& a, const TagFields& b) {
    return a.title != b.title || a.artist != b.artist || a.album != b.album || a.year != b.year ||
           a.comment != b.comment || a.genre != b.genre ||
           (a.genre < 0 && a.genreText != b.genreText);
}

// RIFF image: the original chunks in order, the first LIST/INFO chunk
// replaced by `info` (appended when there was none; dropped when empty).
bool RewriteRiff(const std::string& path, const Probe& p, const std::string& info) {
    InputFile file(path);
    if (!file.ok()) return false;
    const std::string all = file.ReadAll();
    if (static_cast<int64_t>(all.size()) != p.size) return false;
    std::string body = p.riff.form;
    bool placed = false;
    for (const RiffChunk& c : p.riff.chunks) {
        if (c.id == "LIST" && c.listType == "INFO" && !placed) {
            body += info;
            placed = true;
            continue;
        }
        body += ChunkHeader(c.id.c_str(), static_cast<uint32_t>(c.size));
        body.append(all, static_cast<size_t>(c.dataOffset), static_cast<size_t>(c.size));
        if (c.size & 1) body.push_back('\0');
    }
    if (!placed) body += info;
    if (body.size() > 0xFFFFFFFFu) return false;
    const std::string head = ChunkHeader("RIFF", static_cast<uint32_t>(body.size()));
    return AtomicReplace(path, {head, body});
}

std::vector<InfoItem> InfoFromFields(const TagFields& f, std::vector<InfoItem> items) {
    const auto set = [&](const char* id, const std::string& text) {
        bool done = false;
        for (InfoItem& item : items) {
            if (item.id != id) continue;
            item.raw = done ? std::string() : text;
            done = true;
        }
        if (!done && !text.empty()) items.push_back({id, text});
    };
    set("INAM", f.title);
    set("IART", f.artist);
    set("IPRD", f.album);
    set("ICRD", WholeYear(f));
    set("ICMT", f.comment);
    std::string genre = f.genre >= 0 ? std::string(GenreName(f.genre)) : f.genreText;
    if (genre.empty() && f.genre >= 0) genre = std::to_string(f.genre);
    set("IGNR", genre);
    return items;
}

bool WriteWaveTag(const std::string& path, const TagFields& f) {
    InputFile file(path);
    if (!file.ok()) return false;
    const std::string all = file.ReadAll();
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(all.data(), static_cast<unsigned>(all.size())));
    TagLib::RIFF::WAV::File wav(&stream, false);
    if (!wav.isValid()) return false;
    SetFields(wav.ID3v2Tag(), f);
    if (!wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4))
        return false;
    const TagLib::ByteVector* out = stream.data();
    return AtomicReplace(path, {std::string_view(out->data(), out->size())});
}

}  // namespace

TagFields FieldsFromRecord(const TagInfo& tag) {
    TagFields f;
    f.title = ReadField(tag.title, sizeof tag.title);
    f.artist = ReadField(tag.artist, sizeof tag.artist);
    f.album = ReadField(tag.album, sizeof tag.album);
    f.year = ReadField(tag.year, sizeof tag.year);
    f.comment = ReadField(tag.comment, sizeof tag.comment);
    f.genre = tag.genre >= 0 && tag.genre < kGenreCount ? tag.genre : -1;
    f.hasGenre = f.genre >= 0;
    return f;
}

void FieldsToRecord(const TagFields& f, TagInfo* tag) {
    std::memset(tag, 0, sizeof *tag);
    FillField(tag->title, sizeof tag->title, f.title);
    FillField(tag->artist, sizeof tag->artist, f.artist);
    FillField(tag->album, sizeof tag->album, f.album);
    FillField(tag->year, sizeof tag->year, f.year);
    FillField(tag->comment, sizeof tag->comment, f.comment);
    tag->genre = f.genre;
    FillField(tag->extra, sizeof tag->extra, f.genreText);
}

bool ApplyId3(const std::string& image, const TagFields& f, bool writeV2, bool writeV1,
              Id3Parts* out) {
    const int64_t v2 = Id3v2TotalSize(std::string_view(image).substr(0, 10));
    if (v2 > static_cast<int64_t>(image.size())) return false;
    const size_t audioBegin = static_cast<size_t>(v2);
    const bool hasV1 =
        image.size() >= audioBegin + 128 && image.compare(image.size() - 128, 3, "TAG") == 0;
    const size_t audioEnd = hasV1 ? image.size() - 128 : image.size();
    const std::string oldV1 = hasV1 ? image.substr(audioEnd) : std::string();
    out->head = writeV2 ? RenderV2(image.substr(0, audioBegin), f) : image.substr(0, audioBegin);
    out->body = std::string_view(image).substr(audioBegin, audioEnd - audioBegin);
    out->tail = writeV1 ? RenderV1(f, oldV1) : oldV1;
    return true;
}

bool WriteTag(const std::string& path, const TagInfo& tag, bool writeV2, bool writeV1) {
    return WriteTagFields(path, FieldsFromRecord(tag), writeV2, writeV1);
}

bool WriteTagFields(const std::string& path, const TagFields& f, bool writeV2, bool writeV1) {
    if ((!writeV2 && !writeV1) || !IsWritableFile(path)) return false;
    if (engine::LooksCoded(path)) return (writeV2 || writeV1) && WriteCodedTag(path, f);
    const Probe p = ProbeFile(path, kProbeStream | kProbeTag);
    switch (p.container) {
        case Container::kRmp:
            return RewriteRiff(path, p, RenderInfo(InfoFromFields(f, p.info)));
        case Container::kWave:
            return WriteWaveTag(path, f);
        case Container::kMpeg: {
            if (!p.stream.found) return false;
            InputFile file(path);
            const std::string image = file.ReadAll();
            if (static_cast<int64_t>(image.size()) != p.size) return false;
            Id3Parts out;
            return ApplyId3(image, f, writeV2, writeV1, &out) &&
                   AtomicReplace(path, {out.head, out.body, out.tail});
        }
        case Container::kNone:
            break;
    }
    return false;
}

bool ReadSiTexts(const std::string& path, SiTexts* texts) {
    const Probe p = ProbeFile(path, kProbeTag);
    if (!p.riff.riff) return false;
    for (size_t k = 0; k < kInfoIds.size(); ++k) {
        (*texts)[k].clear();
        for (const InfoItem& item : p.info) {
            if (item.id == kInfoIds[k]) {
                (*texts)[k] = InfoText(item);
                break;
            }
        }
    }
    return true;
}

bool ReadSiFields(const std::string& path, SiInfo* si) {
    SiTexts texts;
    if (!ReadSiTexts(path, &texts)) return false;
    std::memset(si, 0, sizeof *si);
    for (size_t k = 0; k < kInfoIds.size(); ++k)
        FillField(si->field[k], sizeof si->field[k], texts[k]);
    return true;
}

bool WriteSiFields(const std::string& path, const SiInfo& si) {
    SiTexts texts;
    for (size_t k = 0; k < kInfoIds.size(); ++k)
        texts[k] = ReadField(si.field[k], sizeof si.field[k]);
    return WriteSiTexts(path, texts);
}

bool WriteSiTexts(const std::string& path, const SiTexts& texts) {
    if (!IsWritableFile(path)) return false;
    const Probe p = ProbeFile(path, kProbeTag);
    if (!p.riff.riff || (p.container != Container::kRmp && p.container != Container::kWave))
        return false;
    std::vector<InfoItem> items = p.info;
    for (size_t k = 0; k < kInfoIds.size(); ++k) {
        const std::string& text = texts[k];
        bool done = false;
        for (InfoItem& item : items) {
            if (item.id != kInfoIds[k]) continue;
            item.raw = done ? std::string() : text;
            done = true;
        }
        if (!done && !text.empty()) items.push_back({kInfoIds[k], text});
    }
    return RewriteRiff(path, p, RenderInfo(items));
}

bool ConvertToRmp(const std::string& path) {
    if (!IsWritableFile(path)) return false;
    const Probe p = ProbeFile(path, kProbeStream | kProbeTag);
    if (p.container != Container::kMpeg || !p.stream.found) return false;
    InputFile file(path);
    const std::string image = file.ReadAll();
    if (static_cast<int64_t>(image.size()) != p.size) return false;
    const std::string info = RenderInfo(InfoFromFields(p.tag, {}));
    const uint64_t body = 4 + 8 + image.size() + (image.size() & 1) + info.size();
    if (body > 0xFFFFFFFFu) return false;
    std::string head = ChunkHeader("RIFF", static_cast<uint32_t>(body)) + "RMP3" +
                       ChunkHeader("data", static_cast<uint32_t>(image.size()));
    const std::string pad = (image.size() & 1) ? std::string(1, '\0') : std::string();
    return AtomicReplace(path, {head, image, pad, info});
}

bool ConvertToMp3(const std::string& path) {
    if (!IsWritableFile(path)) return false;
    const Probe p = ProbeFile(path, kProbeTag);
    const RiffChunk* data = p.riff.Find("data");
    if (!data || p.streamEnd <= p.streamBegin) return false;
    InputFile file(path);
    const std::string image = file.Read(data->dataOffset, data->size);
    if (static_cast<int64_t>(image.size()) != data->size) return false;
    // Fields edited in the container since the wrap go into the ID3 tags.
    if (p.hasContainerTag && Differs(p.containerTag, p.streamTag)) {
        Id3Parts out;
        return ApplyId3(image, MergeFields(p.containerTag, p.streamTag), true, true, &out) &&
               AtomicReplace(path, {out.head, out.body, out.tail});
    }
    return AtomicReplace(path, {image});
}

}  // namespace vbmp3::tags
