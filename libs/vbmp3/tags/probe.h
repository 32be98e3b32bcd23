// One look at a file: its container, the tags it carries and its MPEG
// stream. Every reading call of the tag area goes through ProbeFile.
#pragma once

#include <cstdint>
#include <string>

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

// Fields of a LIST/INFO item list in tag form.
TagFields InfoToFields(const std::vector<InfoItem>& info);

}  // namespace vbmp3::tags
