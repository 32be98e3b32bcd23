// Compressed formats other than MPEG (FLAC, Ogg Vorbis and Opus, AAC and
// ALAC in MP4, APE, WavPack, AIFF, TAK, DSD and others): recognised here by their
// first bytes, decoded through FFmpeg in libvbmp3_coded.so, a module beside
// libvbmp3.so loaded on the first such file, so that a program loading the
// library starts without FFmpeg's libraries.
#pragma once

#include <memory>
#include <string>

#include "source.h"

namespace vbmp3::engine {

enum class CodedFormat { None, Flac, OggVorbis, OggOpus, OggFlac, OggOther, Mp4, Ape, WavPack, Tta,
                         Musepack, Caf, Aac, Aiff, Tak, Dsf, Dff };

// The container the file's first bytes (after an ID3v2 tag) name, None when
// the module does not decode it.
CodedFormat SniffCoded(const std::string& path);
inline bool LooksCoded(const std::string& path) { return SniffCoded(path) != CodedFormat::None; }

// The decoded stream (stereo at the stream's rate, 16-bit or its own depth), or nullptr when
// the module is missing or the file does not decode.
std::unique_ptr<Source> OpenCoded(const std::string& path);

}  // namespace vbmp3::engine

// What the module exports: 1 and *out set when the file decodes, else 0.
extern "C" {
typedef int (*QuorvexVbmp3CodedOpen)(const char* path, vbmp3::engine::Source** out);
}
