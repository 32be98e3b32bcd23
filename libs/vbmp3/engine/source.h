// Decoded audio sources of the engine: MPEG audio through libmpg123 (plain,
// RIFF "RMP3" data chunk, WAVE format 0x55/0x50), our PCM WAVE reader and
// the other compressed formats through FFmpeg (coded_source.h).
// Every source delivers interleaved signed 16-bit frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vbmp3::engine {

enum class Container { None, Mpeg, Rmp, WaveMpeg, WavePcm, Coded };

// Byte range of the audio inside a file.
struct Region {
    int64_t offset = 0;
    int64_t size = -1;  // -1: to the end of the file
};

// What the RIFF layer found in a file's first bytes.
struct RiffProbe {
    Container kind = Container::None;  // None: not RIFF (maybe plain MPEG)
    bool riff = false;                 // a RIFF header was present
    bool infoList = false;             // a LIST/INFO chunk was seen
    Region data;                       // the data chunk
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

RiffProbe ProbeRiff(const std::string& path);

struct SourceInfo {
    int rate = 0;           // as decoded (after down-sampling)
    int channels = 0;       // 1 or 2
    int64_t frames = 0;     // total frames at `rate`
    int bitRateKbps = 0;    // 0 for variable bit rate
    bool variable = false;
    int fileChannels = 2;   // channels stored in the file
};

class Source {
public:
    virtual ~Source() = default;
    const SourceInfo& info() const { return info_; }
    // Reads up to `frames` frames; returns frames read, 0 at the end, -1 on
    // an error that ends the stream.
    virtual long read(int16_t* out, long frames) = 0;
    // Positions the next read at `frame` (clamped to the stream).
    virtual bool seek(int64_t frame) = 0;

protected:
    SourceInfo info_;
};

// Opens the file for decoding. downSample 0 full, 1 half, 2 quarter rate
// (MPEG only; PCM WAVE is never down-sampled). nullptr when the file is not
// decodable. `kind` receives the container found. Without `measure` the
// length is not established (a quick check that the file decodes).
std::unique_ptr<Source> OpenSource(const std::string& path, int downSample, Container* kind,
                                   bool measure = true);

}  // namespace vbmp3::engine
