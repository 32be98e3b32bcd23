#include "tags/coded_tags.h"

#include <aifffile.h>
#include <apefile.h>
#include <apetag.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <mpcfile.h>
#include <oggflacfile.h>
#include <opusfile.h>
#include <tbytevectorstream.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <trueaudiofile.h>
#include <vorbisfile.h>
#include <wavpackfile.h>
#include <xiphcomment.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/coded_source.h"
#include "log.h"
#include "tags/file_io.h"
#include "tags/genres.h"
#include "vbmp3.h"

namespace vbmp3::tags {
namespace {

using engine::CodedFormat;

std::unique_ptr<TagLib::File> OpenTagFile(CodedFormat format, TagLib::IOStream* s) {
    switch (format) {
        case CodedFormat::Flac: return std::make_unique<TagLib::FLAC::File>(s, TagLib::ID3v2::FrameFactory::instance(), false);
        case CodedFormat::OggVorbis: return std::make_unique<TagLib::Ogg::Vorbis::File>(s, false);
        case CodedFormat::OggOpus: return std::make_unique<TagLib::Ogg::Opus::File>(s, false);
        case CodedFormat::OggFlac: return std::make_unique<TagLib::Ogg::FLAC::File>(s, false);
        case CodedFormat::Mp4: return std::make_unique<TagLib::MP4::File>(s, false);
        case CodedFormat::Ape: return std::make_unique<TagLib::APE::File>(s, false);
        // TAK keeps an APE tag at its end as APE files do; without reading
        // audio properties TagLib's APE file reads only the tags.
        case CodedFormat::Tak: return std::make_unique<TagLib::APE::File>(s, false);
        case CodedFormat::WavPack: return std::make_unique<TagLib::WavPack::File>(s, false);
        case CodedFormat::Musepack: return std::make_unique<TagLib::MPC::File>(s, false);
        case CodedFormat::Tta: return std::make_unique<TagLib::TrueAudio::File>(s, false);
        case CodedFormat::Aiff: return std::make_unique<TagLib::RIFF::AIFF::File>(s, false);
        default: return nullptr;  // no tag of their own that TagLib writes
    }
}

// The most bytes of a DSF file's ID3v2 tag read (pictures included).
constexpr int64_t kMaxDsfTag = 16 << 20;

// A DSF file's ID3v2 tag: at the offset its "DSD " chunk gives (bytes 20 to
// 27, little-endian), read by TagLib as the ID3v2 tag in front of an MPEG
// stream (TagLib 1.13 reads no DSF).
bool ReadDsfProperties(const std::string& path, TagLib::PropertyMap* out) {
    InputFile in(path);
    if (!in.ok()) return false;
    const std::string head = in.Read(0, 28);
    if (head.size() != 28 || head.compare(0, 4, "DSD ") != 0) return false;
    uint64_t at = 0;
    for (int i = 7; i >= 0; --i) at = (at << 8) | static_cast<unsigned char>(head[static_cast<size_t>(20 + i)]);
    if (at < 28 || at >= static_cast<uint64_t>(in.size())) return false;
    const int64_t from = static_cast<int64_t>(at);
    const std::string tag = in.Read(from, std::min<int64_t>(in.size() - from, kMaxDsfTag));
    if (tag.size() < 10 || tag.compare(0, 3, "ID3") != 0) return false;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(tag.data(), static_cast<unsigned>(tag.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return false;
    *out = file.ID3v2Tag()->properties();
    return true;
}

// The file's tag properties; false when the file is none of ours or TagLib
// cannot read it.
bool ReadProperties(const std::string& path, TagLib::PropertyMap* out) {
    const CodedFormat format = engine::SniffCoded(path);
    if (format == CodedFormat::None) return false;
    if (format == CodedFormat::Dsf) return ReadDsfProperties(path, out);
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return false;
    auto file = OpenTagFile(format, &stream);
    if (!file || !file->isValid()) return false;
    *out = file->properties();
    return true;
}

bool IsOgg(CodedFormat format) {
    return format == CodedFormat::OggVorbis || format == CodedFormat::OggOpus ||
           format == CodedFormat::OggFlac;
}

// Every page whole and right after the one before, from the first byte to
// the last. TagLib rewrites the pages it read, and one that ran past the end
// of the file made it move a negative length over the heap.
bool OggPagesWhole(std::string_view all) {
    constexpr size_t kHeader = 27;  // up to the segment count
    size_t at = 0;
    while (at < all.size()) {
        const size_t left = all.size() - at;
        if (left < kHeader || all.compare(at, 4, "OggS") != 0 || all[at + 4] != 0) return false;
        const size_t segments = static_cast<unsigned char>(all[at + 26]);
        if (left < kHeader + segments) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(all[at + kHeader + i]);
        if (left < kHeader + segments + body) return false;
        at += kHeader + segments + body;
    }
    return at > 0;
}

std::string First(const TagLib::PropertyMap& m, const char* key) {
    const auto it = m.find(key);
    if (it == m.end() || it->second.isEmpty()) return {};
    return it->second.front().to8Bit(true);
}

void Set(TagLib::PropertyMap* m, const char* key, const std::string& value) {
    if (value.empty()) {
        m->erase(key);
    } else {
        m->replace(key, TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
    }
}

}  // namespace

namespace {

// The record's fields of a tag; false when none of them is set.
bool FieldsOf(const TagLib::PropertyMap& m, TagFields* out) {
    TagFields f;
    f.title = First(m, "TITLE");
    f.artist = First(m, "ARTIST");
    f.album = First(m, "ALBUM");
    const std::string date = First(m, "DATE");
    f.year = date.substr(0, 4);
    if (f.year != date) f.date = date;
    f.comment = First(m, "COMMENT");
    const std::string genre = First(m, "GENRE");
    if (!genre.empty()) ParseGenre(genre, &f);
    if (f.title.empty() && f.artist.empty() && f.album.empty() && f.year.empty() &&
        f.comment.empty() && genre.empty())
        return false;
    *out = f;
    return true;
}

}  // namespace

bool ReadCodedTag(const std::string& path, TagFields* out) {
    TagLib::PropertyMap m;
    return ReadProperties(path, &m) && FieldsOf(m, out);
}

int ReadCodedTagFlags(const std::string& path) {
    TagLib::PropertyMap m;
    if (!ReadProperties(path, &m)) return 0;
    TagFields f;
    return (FieldsOf(m, &f) ? VBMP3_FT_TAG : 0) | (First(m, "LYRICS").empty() ? 0 : VBMP3_FT_LYRICS3);
}

std::optional<std::string> ReadCodedLyrics(const std::string& path) {
    TagLib::PropertyMap m;
    if (!ReadProperties(path, &m)) return std::nullopt;
    const std::string lyrics = First(m, "LYRICS");
    if (lyrics.empty()) return std::nullopt;
    return lyrics;
}

std::unique_ptr<TagLib::File> OpenCodedTagFile(CodedFormat format, TagLib::IOStream* stream) {
    return OpenTagFile(format, stream);
}

bool RewriteCodedTag(const std::string& path, const std::function<bool(TagLib::File&, CodedFormat)>& edit) {
    const CodedFormat format = engine::SniffCoded(path);
    if (format == CodedFormat::None || !IsWritableFile(path)) return false;
    std::string all;
    if (!ReadWholeFile(path, &all)) return false;
    if (IsOgg(format) && !OggPagesWhole(all)) {
        QLOG_ERROR("vbmp3", "tag not written: damaged Ogg pages in %s", path.c_str());
        return false;
    }
    TagLib::ByteVectorStream stream(TagLib::ByteVector(all.data(), static_cast<unsigned>(all.size())));
    auto file = OpenTagFile(format, &stream);
    if (!file || !file->isValid() || !edit(*file, format)) return false;
    if (!file->save()) return false;
    const TagLib::ByteVector* image = stream.data();
    return AtomicReplace(path, {std::string_view(image->data(), image->size())});
}

namespace {

constexpr char kApeFront[] = "COVER ART (FRONT)";

bool Fits(unsigned size) { return size > 0 && size <= static_cast<unsigned>(kMaxPictureBytes); }

bool Take(const TagLib::ByteVector& data, const std::string& mime, Picture* out) {
    if (!Fits(data.size())) return false;
    out->data.assign(data.data(), data.size());
    out->mime = mime.empty() ? PictureMime(out->data) : mime;
    return true;
}

bool PictureOfFlacList(const TagLib::List<TagLib::FLAC::Picture*>& pictures, Picture* out) {
    const TagLib::FLAC::Picture* chosen = nullptr;
    bool front = false;
    for (const TagLib::FLAC::Picture* p : pictures) {
        if (!Fits(p->data().size())) continue;
        if (PreferPicture(chosen != nullptr, front, p->type())) {
            chosen = p;
            front = p->type() == TagLib::FLAC::Picture::FrontCover;
        }
    }
    return chosen && Take(chosen->data(), chosen->mimeType().to8Bit(true), out);
}

// An APE binary cover item: a file name, a NUL, the picture.
bool PictureOfApe(TagLib::APE::Tag* tag, Picture* out) {
    if (!tag) return false;
    const auto& items = tag->itemListMap();
    const auto it = items.find(kApeFront);
    if (it == items.end() || it->second.type() != TagLib::APE::Item::Binary) return false;
    const TagLib::ByteVector bytes = it->second.binaryData();
    const int nul = bytes.find('\0');
    if (nul < 0) return false;
    return Take(bytes.mid(static_cast<unsigned>(nul) + 1), {}, out);
}

TagLib::FLAC::Picture* NewFlacPicture(std::string_view data) {
    auto* p = new TagLib::FLAC::Picture;
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType(TagLib::String(PictureMime(data)));
    uint32_t width = 0, height = 0;
    PictureSize(data, &width, &height);
    p->setWidth(static_cast<int>(width));
    p->setHeight(static_cast<int>(height));
    p->setColorDepth(24);
    p->setData(TagLib::ByteVector(data.data(), static_cast<unsigned>(data.size())));
    return p;
}

void SetApe(TagLib::APE::Tag* tag, std::string_view data) {
    // Every cover item goes; the new one is the front cover.
    std::vector<TagLib::String> covers;
    for (const auto& item : tag->itemListMap()) {
        if (item.first.upper().startsWith("COVER ART")) covers.push_back(item.first);
    }
    for (const TagLib::String& key : covers) tag->removeItem(key);
    if (data.empty()) return;
    const std::string name = PictureMime(data) == "image/png" ? "cover.png" : "cover.jpg";
    TagLib::ByteVector value(name.data(), static_cast<unsigned>(name.size() + 1));
    value.append(TagLib::ByteVector(data.data(), static_cast<unsigned>(data.size())));
    tag->setData("Cover Art (Front)", value);
}

// The picture of an opened file, or its pictures replaced (write: data,
// possibly empty). False when the format keeps none.
bool Pictures(TagLib::File* file, CodedFormat format, Picture* out, const std::string_view* write) {
    using namespace TagLib;
    switch (format) {
        case CodedFormat::Flac: {
            auto* f = dynamic_cast<FLAC::File*>(file);
            if (!f) return false;
            if (!write) {
                return PictureOfFlacList(f->pictureList(), out) ||
                       PictureOfFlacList(f->xiphComment() ? f->xiphComment()->pictureList()
                                                          : List<FLAC::Picture*>(),
                                         out);
            }
            f->removePictures();
            if (f->xiphComment()) f->xiphComment()->removeAllPictures();
            if (!write->empty()) f->addPicture(NewFlacPicture(*write));
            return true;
        }
        case CodedFormat::OggVorbis:
        case CodedFormat::OggOpus:
        case CodedFormat::OggFlac: {
            auto* x = dynamic_cast<Ogg::XiphComment*>(file->tag());
            if (!x) return false;
            if (!write) return PictureOfFlacList(x->pictureList(), out);
            x->removeAllPictures();
            if (!write->empty()) x->addPicture(NewFlacPicture(*write));
            return true;
        }
        case CodedFormat::Mp4: {
            auto* t = dynamic_cast<MP4::Tag*>(file->tag());
            if (!t) return false;
            if (!write) {
                if (!t->contains("covr")) return false;
                for (const MP4::CoverArt& art : t->item("covr").toCoverArtList()) {
                    if (Take(art.data(), {}, out)) return true;
                }
                return false;
            }
            if (write->empty()) {
                t->removeItem("covr");
            } else {
                const auto kind = PictureMime(*write) == "image/png" ? MP4::CoverArt::PNG
                                                                      : MP4::CoverArt::JPEG;
                MP4::CoverArtList list;
                list.append(MP4::CoverArt(
                    kind, ByteVector(write->data(), static_cast<unsigned>(write->size()))));
                t->setItem("covr", MP4::Item(list));
            }
            return true;
        }
        case CodedFormat::Ape:
        case CodedFormat::WavPack:
        case CodedFormat::Musepack: {
            APE::Tag* tag = nullptr;
            if (auto* f = dynamic_cast<APE::File*>(file)) tag = f->APETag(write != nullptr);
            if (auto* f = dynamic_cast<WavPack::File*>(file)) tag = f->APETag(write != nullptr);
            if (auto* f = dynamic_cast<MPC::File*>(file)) tag = f->APETag(write != nullptr);
            if (!write) return PictureOfApe(tag, out);
            if (!tag) return false;
            SetApe(tag, *write);
            return true;
        }
        case CodedFormat::Tta:
        case CodedFormat::Aiff: {
            ID3v2::Tag* tag = nullptr;
            if (auto* f = dynamic_cast<TrueAudio::File*>(file)) tag = f->ID3v2Tag(write != nullptr);
            if (auto* f = dynamic_cast<RIFF::AIFF::File*>(file)) tag = f->tag();
            if (!write) return PictureOfId3v2(tag, out);
            if (!tag) return false;
            SetApic(tag, *write);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool ReadCodedPicture(const std::string& path, Picture* out) {
    const CodedFormat format = engine::SniffCoded(path);
    if (format == CodedFormat::None) return false;
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return false;
    auto file = OpenTagFile(format, &stream);
    return file && file->isValid() && Pictures(file.get(), format, out, nullptr);
}

bool WriteCodedPicture(const std::string& path, std::string_view data) {
    return RewriteCodedTag(path, [&data](TagLib::File& file, CodedFormat format) {
        return Pictures(&file, format, nullptr, &data);
    });
}

bool WriteCodedTag(const std::string& path, const TagFields& f) {
    return RewriteCodedTag(path, [&f](TagLib::File& file, CodedFormat) {
        TagLib::PropertyMap m = file.properties();
        Set(&m, "TITLE", f.title);
        Set(&m, "ARTIST", f.artist);
        Set(&m, "ALBUM", f.album);
        Set(&m, "DATE", WholeYear(f));
        Set(&m, "COMMENT", f.comment);
        if (f.genre >= 0 && f.genre < kGenreCount) {
            const std::string_view name = GenreName(f.genre);
            Set(&m, "GENRE", name.empty() ? std::to_string(f.genre) : std::string(name));
        } else if (!f.genreText.empty()) {
            Set(&m, "GENRE", f.genreText);
        } else {
            // No genre chosen: a genre of the tag's own wording (no number) stays.
            TagFields old;
            const std::string was = First(m, "GENRE");
            if (!was.empty()) ParseGenre(was, &old);
            if (old.genre >= 0 || old.genreText.empty()) m.erase("GENRE");
        }
        file.setProperties(m);
        return true;
    });
}

}  // namespace vbmp3::tags
