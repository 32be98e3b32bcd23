// Decoded audio sources of the engine: MPEG audio through libmpg123 (plain,
// RIFF "RMP3" data chunk, WAVE format 0x55/0x50), our PCM WAVE reader and
// the other compressed formats through FFmpeg (coded_source.h).
// Every source delivers interleaved stereo frames, signed 16-bit, or 32-bit
// keeping all of a deeper stream's bits (readWide).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vbmp3::engine {

// A 16-bit sample as the top half of a 32-bit one.
inline int32_t Widen(int16_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16); }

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
    int bits = 16;          // bits per sample the stream holds: 16, 24 or 32
};

class Source {
public:
    virtual ~Source() = default;
    const SourceInfo& info() const { return info_; }
    // Reads up to `frames` frames; returns frames read, 0 at the end, -1 on
    // an error that ends the stream.
    // Samples of more than 16 bits keep their top 16 bits.
    virtual long read(int16_t* out, long frames) = 0;
    // The same frames as 32-bit samples, their bits from the top: all of a
    // 24- or 32-bit stream's bits, a 16-bit stream's in the upper half.
    // (Inline: the FFmpeg module defines sources without linking this library.)
    virtual long readWide(int32_t* out, long frames) {
        int16_t chunk[2 * 1024];
        long done = 0;
        while (done < frames) {
            const long n = read(chunk, std::min<long>(frames - done, 1024));
            if (n < 0) return done > 0 ? done : -1;
            for (long i = 0; i < 2 * n; ++i)
                out[2 * done + i] = Widen(chunk[i]);
            done += n;
            if (n == 0) break;
        }
        return done;
    }
    // Positions the next read at `frame` (clamped to the stream).
    virtual bool seek(int64_t frame) = 0;

    // The linear gain playback applies to this file's samples before the
    // shaping (ReplayGain); set by the controlling thread at any time.
    std::atomic<float> playGain{1.0f};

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
