// Reader of PCM WAVE files for the encoders (libvbmp3 and libgogo).
// Accepts RIFF WAVE with integer PCM of 8, 16, 24 or 32 bits or 32-bit
// float (format 1, 3, or extensible with one of those), 1 or 2 channels,
// 8000-48000 Hz, at least one sample frame. Chunk sizes are checked against
// the file: a data chunk that claims more than the file holds ends at the
// end of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vbmp3::encode {

struct WaveFormat {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    bool isFloat = false;
    int blockAlign = 0;  // bytes per sample frame
};

class WaveSource {
  public:
    WaveSource() = default;
    ~WaveSource();
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;

    // False when the file cannot be read or is not an accepted WAVE.
    bool Open(const std::string& path);
    void Close();

    const WaveFormat& format() const { return format_; }
    int64_t frames() const { return frames_; }  // sample frames in the data chunk
    int64_t position() const { return position_; }

    // Moves to sample frame `frame` (0 to frames()); false on a seek error.
    bool Seek(int64_t frame);

    // Reads up to n frames as interleaved float in [-1, 1]; returns the
    // frames read, fewer at the end of the data or on a read error.
    size_t Read(float* out, size_t n);

  private:
    FILE* file_ = nullptr;
    WaveFormat format_;
    int64_t dataOffset_ = 0;
    int64_t frames_ = 0;
    int64_t position_ = 0;
    std::string raw_;
};

}  // namespace vbmp3::encode
