// One look at a file: its container, the tags it carries and its MPEG
// stream. Every reading call of the tag area goes through ProbeFile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tags/id3.h"
#include "tags/mpeg.h"
#include "tags/riff.h"

namespace vbmp3::tags {

enum class Container { kNone, kMpeg, kRmp, kWave };

struct Probe {
    bool readable = false;
    int64_t size = 0;
    Container container = Container::kNone;
    RiffLayout riff;
    int32_t flags = 0;  // VBMP3_FT_ID3V1, _ID3V2, _LYRICS3, _RIFFINFO

    // Tags: the MPEG stream's own (ID3v2 merged with ID3v1), the RIFF
    // container's (INFO, and the "id3 " chunk of a WAVE file), and the tag
    // the file is shown with.
    bool hasStreamTag = false, hasContainerTag = false;
    TagFields streamTag, containerTag, tag;
    std::vector<InfoItem> info;

    // Where the MPEG stream (with its own tags) lies; measured when asked.
    int64_t streamBegin = 0, streamEnd = 0;
    StreamInfo stream;
};

enum ProbeWhat { kProbeFlags = 0, kProbeTag = 1, kProbeStream = 2 };

Probe ProbeFile(const std::string& path, int what, Measure measure = Measure::kFast);

// An ID3v2.3/2.4 tag image holding only the frames `wanted` names (each at
// most 64 KiB, 1 MiB in all) of the tag at `begin` (total bytes long, its
// first bytes in `head` where read); "" when the tag has to be read whole
// (2.2, or 2.3 unsynchronised as a whole).
std::string SparseId3v2(const InputFile& file, const std::string& head, int64_t begin, int64_t total,
                        const std::function<bool(std::string_view id)>& wanted);
// The ID3v2 tag at `begin` (before `end`) without holding a big one whole:
// up to 256 KiB read whole, larger ones the `wanted` frames only (or their
// first 16 MiB where that cannot be done); "" without a tag.
std::string ReadId3v2Bounded(const InputFile& file, int64_t begin, int64_t end,
                             const std::function<bool(std::string_view id)>& wanted);

// Fields of a LIST/INFO item list in tag form.
TagFields InfoToFields(const std::vector<InfoItem>& info);

}  // namespace vbmp3::tags
