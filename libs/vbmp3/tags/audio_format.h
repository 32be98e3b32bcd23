// What is true of an audio file that holds no MPEG stream (PCM WAVE and the
// formats decoded through FFmpeg): its coding, rate, channels, sample depth,
// length and bit rate, read through TagLib's audio properties.
#pragma once

#include <string>

#include "vbmp3.h"

namespace vbmp3::tags {

// False for a file that is none of those or that TagLib cannot read (the
// record is then untouched).
bool ReadAudioFormat(const std::string& path, AudioFormat* out);

}  // namespace vbmp3::tags
