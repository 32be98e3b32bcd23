// A CD's table of contents and raw audio reading, for a drive (libcdio with
// paranoia) or a .cue/.bin image (named like a drive). Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace quorvex::mci {

constexpr int kCdSectorFrames = 588;  // 2352 bytes of 16-bit stereo
constexpr int kCdSectorBytes = 2352;
constexpr int kCdSectorsPerSecond = 75;

struct CdTrackInfo {
    int number = 0;
    int32_t startLsn = 0;
    int32_t sectors = 0;
    bool audio = false;
};

class CdDisc {
  public:
    ~CdDisc();
    CdDisc(const CdDisc&) = delete;
    CdDisc& operator=(const CdDisc&) = delete;

    // Opens a drive or a .cue image. On failure returns null and sets
    // *error: 275 no such drive or image, 276 no readable disc, 296 the
    // image cannot be read.
    static std::unique_ptr<CdDisc> open(const std::string& drive, int* error);
    static bool isImagePath(const std::string& drive);

    const std::vector<CdTrackInfo>& tracks() const { return tracks_; }
    const CdTrackInfo* track(int number) const;
    // The audio track holding lsn, or the next audio track after it; null
    // when no audio follows.
    const CdTrackInfo* audioTrackFrom(int32_t lsn) const;
    // End (exclusive) of the last audio track, in sectors.
    int32_t audioEndLsn() const;

    // Reads one sector of raw audio (2352 bytes, little-endian 16-bit
    // stereo); false on a read failure.
    bool readSector(int32_t lsn, uint8_t* out);

  private:
    CdDisc() = default;

    CdIo_t* cdio_ = nullptr;
    cdrom_drive_t* drive_ = nullptr;  // drives only: paranoia reading
    cdrom_paranoia_t* paranoia_ = nullptr;
    int32_t paranoiaNext_ = -1;  // sector paranoia reads next
    std::vector<CdTrackInfo> tracks_;
};

// Splits "<drive>/TrackNN.cda" (letters case-insensitive); false when path
// has another form.
bool splitCdTrackPath(const std::string& path, std::string* drive, int* track);

}  // namespace quorvex::mci
