// PCM WAVE file writer for decoding to WAVE. Writes into a new file beside
// the destination and renames it over the destination when finished, so an
// existing file is replaced atomically and a stopped conversion still leaves
// a valid (shorter) WAVE file. A failed write (a full disk) leaves no file
// under the destination's name and the old one, if any, as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vbmp3::engine {

class WaveWriter {
public:
    ~WaveWriter();
    // False when the file cannot be created.
    bool open(const std::string& dst, int rate, int channels);
    // Interleaved stereo in; mono files keep the left channel. False when
    // the write failed (failed() then) or the file reached the 4 GiB limit.
    bool write(const int16_t* lr, long frames);
    // Completes the header and moves the file into place; after any failed
    // write, or when completing fails, removes it instead and returns false.
    bool finish();
    bool isOpen() const { return f_ != nullptr; }
    bool failed() const { return failed_; }

private:
    void startWriteback();
    void fail();  // marks the file failed and says why (errno)
    std::FILE* f_ = nullptr;
    std::string dst_, tmp_;
    int rate_ = 0, channels_ = 2;
    uint64_t bytes_ = 0, synced_ = 0;
    bool failed_ = false;
};

}  // namespace vbmp3::engine
