// LAME encoding shared by libvbmp3 and libgogo: float PCM in, whole MPEG
// frames out, with an exact frame count known before the first sample.
//
// When the output rate differs from the input rate the PCM is resampled with
// libsoxr first (to round(n * out / in) frames), so LAME itself never
// resamples and the frame count follows from the sample count alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

typedef struct lame_global_struct lame_global_flags;
typedef struct soxr* soxr_t;

namespace vbmp3::encode {

struct EncodeSettings {
    int inRate = 44100;
    int channels = 2;
    int outRate = 0;       // 0: the input rate
    int mode = 1;          // LAME's MPEG_mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int kbps = 192;        // constant bit rate, or the minimum with VBR
    int vbrQuality = -1;   // 0 (best) to 9; -1 constant bit rate
    int quality = 3;       // LAME's algorithm quality (0 best, 9 fastest)
    bool writeTag = true;  // start the stream with a LAME/Xing frame placeholder
};

class Mp3Encoder {
  public:
    Mp3Encoder() = default;
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Sets LAME up for inputFrames sample frames. False on settings LAME
    // refuses (bit rates beyond what the output rate allows are lowered).
    bool Init(const EncodeSettings& settings, int64_t inputFrames);

    // Audio frames the whole input gives (the LAME/Xing frame not counted).
    int64_t expectedFrames() const { return expectedFrames_; }
    int outRate() const { return outRate_; }
    int frameSize() const;  // samples per frame: 1152, or 576 for MPEG-2/2.5

    // Encodes interleaved float frames at the input rate. False on an
    // encoder error.
    bool Encode(const float* pcm, size_t frames);
    // Ends the input: frames given so far are all there will be (a shorter
    // input than announced, as when stopping early, is fine).
    bool Finish();

    // Complete MPEG frames produced so far, oldest first. The first frame of
    // the stream is the LAME/Xing frame placeholder (see isTagFrame).
    std::deque<std::vector<uint8_t>>& frames() { return frames_; }
    // The final LAME/Xing frame to write over the placeholder (after Finish).
    std::vector<uint8_t> LameTag() const;

    // Length of the MPEG audio frame whose header is at p (0 when none).
    static size_t FrameLength(const uint8_t* p, size_t available);

  private:
    bool Feed(const float* pcm, size_t frames);  // to LAME, at the output rate
    void Split();

    lame_global_flags* lame_ = nullptr;
    soxr_t soxr_ = nullptr;
    int channels_ = 2;
    int inRate_ = 0;
    int outRate_ = 0;
    int64_t expectedFrames_ = 0;
    int64_t inputFrames_ = 0;      // input-rate frames announced
    int64_t inFed_ = 0;            // input-rate frames given
    int64_t resampledTarget_ = 0;  // output-rate frames LAME is to get
    int64_t fedOut_ = 0;           // output-rate frames LAME got
    bool finished_ = false;
    std::vector<float> left_, right_, resampled_;
    std::vector<unsigned char> mp3_;
    std::vector<uint8_t> pending_;
    std::deque<std::vector<uint8_t>> frames_;
};

// The sampling rates of MPEG audio (8000 to 48000 Hz); the lowest of them
// not below rate (48000 above all).
bool IsMpegRate(int rate);
int MpegRateFor(int rate);

// Number of LAME's frames for n input frames at its own rate with frames of
// frameSize samples (1152, or 576 for MPEG-2/2.5).
int64_t LameFrameCount(int64_t n, int frameSize);

// The MP3 file being written: a new file in the destination's folder, put in
// place of the destination by Commit.
class Mp3File {
  public:
    Mp3File() = default;
    ~Mp3File();  // removes the new file unless committed
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    bool Create(const std::string& destination);
    bool Write(const std::vector<uint8_t>& bytes);
    // Writes tag over the start of the file, closes it and renames it over
    // the destination.
    bool Commit(const std::vector<uint8_t>& tag);
    void Abort();
    bool ok() const { return file_ != nullptr && !failed_; }

  private:
    FILE* file_ = nullptr;
    std::string tempPath_, destination_;
    bool failed_ = false;
};

}  // namespace vbmp3::encode
