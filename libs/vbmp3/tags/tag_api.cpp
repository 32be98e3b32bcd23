// The tag area's C calls and the seams the engine uses.
#include <algorithm>
#include <climits>
#include <cstring>

#include "c_guard.h"
#include "engine/coded_source.h"
#include "internal.h"
#include "tags/audio_format.h"
#include "tags/coded_tags.h"
#include "tags/genres.h"
#include "tags/pictures.h"
#include "tags/probe.h"
#include "tags/replay_gain.h"
#include "tags/writer.h"
#include "text/text_codec.h"

namespace vbmp3 {
namespace {

using tags::Measure;
using tags::Probe;

// MPEG information record from a measured stream.
void FillMpegInfo(const Probe& p, MpegInfo* info) {
    const tags::StreamInfo& s = p.stream;
    std::memset(info, 0, sizeof *info);
    int32_t* v = info->value;
    v[0] = s.first.version;
    v[1] = s.first.layer;
    v[2] = s.first.crc;
    v[3] = s.first.priv;
    v[4] = s.first.mode;
    v[5] = s.first.copyright;
    v[6] = s.first.original;
    v[7] = s.first.emphasis;
    v[8] = s.averageKbps;
    v[9] = s.first.sampleRate;
    v[10] = (s.vbr ? 1 : 0) | (s.estimated ? 2 : 0);
    v[11] = static_cast<int32_t>(std::min<int64_t>(p.size, INT32_MAX));
    v[12] = static_cast<int32_t>(std::min<int64_t>(s.frames, INT32_MAX));
    v[13] = static_cast<int32_t>(s.lengthMs / 1000);  // whole seconds, as the open record
}

bool HasTag(const Probe& p) { return p.hasStreamTag || p.hasContainerTag; }

// A text handed in: up to its NUL; bytes that are no UTF-8 read as legacy text.
std::string TextIn(const char* text) {
    const std::string_view s(text);
    return text::IsValidUtf8(s) ? std::string(s) : text::LegacyToUtf8(s);
}

// The whole text's length; at most size - 1 bytes of it (whole characters)
// and a NUL into out.
int32_t TextOut(const std::string& text, char* out, int32_t size) {
    if (out && size > 0) {
        const std::string_view cut = text::CutUtf8(text, static_cast<size_t>(size) - 1);
        std::memcpy(out, cut.data(), cut.size());
        out[cut.size()] = '\0';
    }
    return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

}  // namespace

namespace internal {

int32_t TagFlags(const std::string& path) {
    return Guard(0, [&] { return tags::ProbeFile(path, tags::kProbeFlags).flags; });
}

bool ReadTagFields(const std::string& path, tags::TagFields* fields) {
    return Guard(false, [&] {
        if (engine::LooksCoded(path)) return tags::ReadCodedTag(path, fields);
        const Probe p = tags::ProbeFile(path, tags::kProbeTag);
        if (!HasTag(p)) return false;
        *fields = p.tag;
        return true;
    });
}

bool ReadTag(const std::string& path, TagInfo* tag) {
    tags::TagFields f;
    if (!ReadTagFields(path, &f)) return false;
    tags::FieldsToRecord(f, tag);
    return true;
}

bool ReadMpegInfo(const std::string& path, MpegInfo* info) {
    return Guard(false, [&] {
        // Bytes of other codings can pass for MPEG frames.
        if (engine::LooksCoded(path)) return false;
        const Probe p = tags::ProbeFile(path, tags::kProbeStream, Measure::kExact);
        if (!p.stream.found) return false;
        FillMpegInfo(p, info);
        return true;
    });
}

int32_t CodedTagFlags(const std::string& path) {
    return Guard(0, [&] { return tags::ReadCodedTagFlags(path); });
}

bool CodedTagLyrics(const std::string& path, std::string* text) {
    return Guard(false, [&] {
        auto lyrics = tags::ReadCodedLyrics(path);
        if (lyrics) *text = *lyrics;
        return lyrics.has_value();
    });
}

tags::ReplayGain ReadReplayGain(const std::string& path) {
    return Guard(tags::ReplayGain{}, [&] { return tags::ReadReplayGain(path); });
}

}  // namespace internal
}  // namespace vbmp3

using namespace vbmp3;

extern "C" {

VBMP3_API int32_t vbmp3_getTagInfo(TagInfo* tag) {
    if (!tag) return 0;
    return Guard(false, [&] {
        const std::string path = internal::OpenPath();
        return !path.empty() && internal::ReadTag(path, tag);
    })
               ? 1
               : 0;
}

VBMP3_API int32_t vbmp3_setTagInfo(const char* path, const TagInfo* tag, int32_t a, int32_t b) {
    if (!path || !*path || !tag) return 0;
    return Guard(false, [&] { return tags::WriteTag(path, *tag, a != 0, b != 0); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_getFileInfo(const char* path, TagInfo* tag, MpegInfo* info) {
    if (!path || !*path) return 0;
    return Guard(0, [&]() -> int32_t {
        if (engine::LooksCoded(path)) {
            const bool hasTag = tag && internal::ReadTag(path, tag);
            const bool measured = info && internal::CodedStreamInfo(path, info);
            return hasTag || measured ? 1 : 0;
        }
        const Probe p = tags::ProbeFile(
            path, (tag ? tags::kProbeTag : 0) | (info ? tags::kProbeStream : 0), Measure::kFast);
        if (!p.readable) return 0;
        const bool hasTag = tag && HasTag(p);
        if (hasTag) tags::FieldsToRecord(p.tag, tag);
        if (info && p.stream.found) FillMpegInfo(p, info);
        return hasTag || p.stream.found ? 1 : 0;
    });
}

VBMP3_API int32_t vbmp3_getMpegInfo(MpegInfo* info) {
    if (!info) return 0;
    return Guard(false, [&] {
        const std::string path = internal::OpenPath();
        return !path.empty() && internal::ReadMpegInfo(path, info);
    })
               ? 1
               : 0;
}

VBMP3_API int32_t vbmp3_getListInfoExVB(const char* path, SiInfo* si) {
    if (!path || !*path || !si) return 0;
    return Guard(false, [&] { return tags::ReadSiFields(path, si); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_setListInfoExVB(const char* path, const SiInfo* si) {
    if (!path || !*path || !si) return 0;
    return Guard(false, [&] { return tags::WriteSiFields(path, *si); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_changeRmp(const char* path) {
    if (!path || !*path) return 0;
    return Guard(false, [&] { return !engine::LooksCoded(path) && tags::ConvertToRmp(path); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_changeMp3(const char* path) {
    if (!path || !*path) return 0;
    return Guard(false, [&] { return tags::ConvertToMp3(path); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_getGenre(int32_t number, char* name, int32_t size) {
    if (!name || size <= 0) return 0;
    const std::string_view cut =
        text::CutUtf8(tags::GenreName(number), static_cast<size_t>(size) - 1);
    std::memcpy(name, cut.data(), cut.size());
    name[cut.size()] = '\0';
    return number >= 0 && number < tags::kGenreCount ? 1 : 0;
}

VBMP3_API int32_t vbmp3_getTagText(const char* path, int32_t kind, int32_t field, char* text,
                                   int32_t size) {
    if (text && size > 0) text[0] = '\0';
    if (!path || !*path) return -1;
    return Guard(-1, [&]() -> int32_t {
        if (kind == VBMP3_TEXT_TAG && field >= 0 && field < 5) {
            tags::TagFields f;
            if (!internal::ReadTagFields(path, &f)) return -1;
            const std::string* texts[5] = {&f.title, &f.artist, &f.album, &tags::WholeYear(f),
                                           &f.comment};
            return TextOut(*texts[field], text, size);
        }
        if (kind == VBMP3_TEXT_SI && field >= 0 && field < 17) {
            tags::SiTexts texts;
            if (!tags::ReadSiTexts(path, &texts)) return -1;
            return TextOut(texts[static_cast<size_t>(field)], text, size);
        }
        return -1;
    });
}

VBMP3_API int32_t vbmp3_setTagText(const char* path, const TagInfo* tag, const char* const* texts,
                                   int32_t a, int32_t b) {
    if (!path || !*path || !tag) return 0;
    return Guard(false,
                 [&] {
                     tags::TagFields f = tags::FieldsFromRecord(*tag);
                     std::string* fields[5] = {&f.title, &f.artist, &f.album, &f.year, &f.comment};
                     for (int i = 0; texts && i < 5; ++i) {
                         if (texts[i]) *fields[i] = TextIn(texts[i]);
                     }
                     return tags::WriteTagFields(path, f, a != 0, b != 0);
                 })
               ? 1
               : 0;
}

VBMP3_API int32_t vbmp3_setListText(const char* path, const SiInfo* si, const char* const* texts) {
    if (!path || !*path) return 0;
    return Guard(false,
                 [&] {
                     tags::SiTexts all;
                     for (size_t k = 0; k < all.size(); ++k) {
                         if (texts && texts[k])
                             all[k] = TextIn(texts[k]);
                         else if (si)
                             all[k] = text::ReadField(si->field[k], sizeof si->field[k]);
                     }
                     return tags::WriteSiTexts(path, all);
                 })
               ? 1
               : 0;
}

VBMP3_API int32_t vbmp3_getReplayGain(const char* path, ReplayGainInfo* info) {
    if (!info) return 0;
    std::memset(info, 0, sizeof *info);
    if (!path || !*path) return 0;
    const tags::ReplayGain rg = internal::ReadReplayGain(path);
    tags::ToRecord(rg, info);
    return rg.any() ? 1 : 0;
}

VBMP3_API int32_t vbmp3_setReplayGain(const char* path, const ReplayGainInfo* info) {
    if (!path || !*path || !info) return 0;
    return Guard(false, [&] { return tags::WriteReplayGain(path, tags::FromRecord(*info)); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_getAudioFormat(const char* path, AudioFormat* format) {
    if (!path || !*path || !format) return 0;
    return Guard(false, [&] { return tags::ReadAudioFormat(path, format); }) ? 1 : 0;
}

VBMP3_API int32_t vbmp3_getPicture(const char* path, char* data, int32_t size, char* mime,
                                   int32_t mimeSize) {
    if (mime && mimeSize > 0) mime[0] = '\0';
    if (!path || !*path || size < 0) return 0;
    return Guard(0, [&]() -> int32_t {
        tags::Picture picture;
        if (!tags::ReadPicture(path, &picture) || picture.data.empty()) return 0;
        const auto length = static_cast<int32_t>(picture.data.size());
        if (data && length <= size) std::memcpy(data, picture.data.data(), picture.data.size());
        TextOut(picture.mime, mime, mimeSize);
        return length;
    });
}

VBMP3_API int32_t vbmp3_setPicture(const char* path, const char* data, int32_t size) {
    if (!path || !*path || size < 0 || (size > 0 && !data)) return 0;
    static_assert(VBMP3_MAX_PICTURE == tags::kMaxPictureBytes, "picture limit");
    const std::string_view bytes(data ? data : "", static_cast<size_t>(data ? size : 0));
    return Guard(false, [&] { return tags::WritePicture(path, bytes); }) ? 1 : 0;
}

}  // extern "C"
