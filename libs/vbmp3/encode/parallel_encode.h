// Constant-bit-rate encoding on several cores: the input is cut into
// segments encoded at once, each from a few frames before its start (so the
// encoder has settled) to a few frames past its end, and the streams are
// joined frame-exactly. A segment's frame k covers the same samples as frame
// k of a single run, because segments start on frame boundaries.
//
// The join point between two segments is a frame j whose bit-reservoir data
// (main_data_begin bytes before it) fits into the space the earlier stream
// left free before its own frame j; those bytes are copied over, so every
// frame finds its data. The LAME/Xing frame of the first segment is patched
// for the joined stream (frame and byte counts, seek table, padding, CRCs).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "encode/mp3_encoder.h"
#include "encode/wave_source.h"

namespace vbmp3::encode {

// How many segments an input of `frames` sample frames is worth (1: none).
int ParallelSegments(int64_t frames, int rate);

enum class ParallelResult {
    Done,      // the stream is in *file; *tag is its LAME/Xing frame
    Fallback,  // the segments could not be joined; nothing was written
    Failed,    // an encoder or write error
};

// Encodes the WAVE at path (CBR settings) into file. done receives the
// source frames encoded without a gap from the start (what a stop at that
// moment keeps); stop ends early, leaving the longest joinable start of the
// stream.
ParallelResult EncodeParallel(const std::string& path, const EncodeSettings& settings, int segments,
                              Mp3File* file, std::vector<uint8_t>* tag, std::atomic<int64_t>* done,
                              const std::atomic<bool>* stop);

}  // namespace vbmp3::encode
