// The decoding backends of libmci.so, each a module of its own loaded on
// first use (libmci_midi.so: FluidSynth; libmci_ffmpeg.so: FFmpeg), so that
// a program linking libmci.so starts without their libraries.
#pragma once

#include <memory>
#include <string>

#include "source.h"

namespace quorvex::mci {

// MidiSource::create / FfmpegSource::create through the modules; an mci
// result number (266 when the module cannot be loaded).
int CreateMidiSource(const std::string& path, std::unique_ptr<Source>& out);
int CreateFfmpegSource(const std::string& path, std::unique_ptr<Source>& out);

}  // namespace quorvex::mci

// What each module exports.
extern "C" {
typedef int (*QuorvexMciCreate)(const char* path, quorvex::mci::Source** out);
}
