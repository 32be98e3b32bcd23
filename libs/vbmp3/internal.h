// Internal seams between the areas of libvbmp3 (not exported).
#pragma once

#include <cstdint>
#include <string>

#include "tags/replay_gain.h"
#include "vbmp3.h"

namespace vbmp3::internal {

// engine/: the file the engine has open ("" when none) and what the listener
// hears now, in milliseconds of track time (-1 when nothing is open).
std::string OpenPath();
int64_t AudibleMs();
// The stream fields of the MPEG information record for a file decoded
// through FFmpeg (no MPEG header fields); false when it does not decode.
bool CodedStreamInfo(const std::string& path, MpegInfo* info);

// tags/: tag flag bits (VBMP3_FT_ID3V1, _ID3V2, _LYRICS3, _RIFFINFO) of a file;
// the file's tag (false when it has none); its MPEG information (false when
// no MPEG stream is found).
int32_t TagFlags(const std::string& path);
bool ReadTag(const std::string& path, TagInfo* tag);
bool ReadMpegInfo(const std::string& path, MpegInfo* info);
// Flags of a file the engine decodes through FFmpeg (VBMP3_FT_TAG,
// VBMP3_FT_LYRICS3); the lyrics in its tag (false when none: `text` untouched).
int32_t CodedTagFlags(const std::string& path);
bool CodedTagLyrics(const std::string& path, std::string* text);
// The ReplayGain values of the file's tags (none when it has none).
tags::ReplayGain ReadReplayGain(const std::string& path);

}  // namespace vbmp3::internal
