// The stream information of the tag editor's lower part ("MpegInfo:"): two
// text lines and six flags from the decoder's MPEG information record and
// the main window's bit-rate and sampling-rate labels.
#pragma once

#include <QString>
#include <array>

#include "vbmp3.h"

namespace quorvex::tags {

struct StreamInfo {
    // copyright, original, emphasis, crcDisable, extension, ReadOnly (lit).
    std::array<bool, 6> flags{};
    QString line1;  // "Mpeg1.0 Layer-3 / 128kbit / 44,100Hz / JointStereo"
    QString line2;  // "245sec (04:05) / 9,380frames / 3,832KB"
};

// The captions of the six flags.
inline constexpr const char* kFlagCaptions[6] = {"copyright", "original", "emphasis",
                                                 "crcDisable", "extension", "ReadOnly"};

// bitRateLabel: mainLabel(4), a number of kbit/s or "VBR". rateLabel:
// mainLabel(5), kilohertz as a decimal number ("44.1"); a label that is not
// a number reads 0. The label holds one decimal, so where the record's own
// rate (index 9) rounds to the label's value, the record's exact rate is
// shown (22.05 kHz reads "22.1" on the label and 22,050Hz here).
StreamInfo MakeStreamInfo(const MpegInfo& info, const QString& bitRateLabel,
                          const QString& rateLabel, bool readOnly);

// The same two lines for a file without an MPEG stream (PCM WAVE, the
// FFmpeg formats), from its audio format record: "FLAC / 1,411kbit /
// 44,100Hz / 16bit / Stereo" and "245sec (04:05) / 3,832KB" (the bit rate
// and the depth left out where the record has none; "Mono", "Stereo" or the
// channel count). The MPEG flags stay dark; ReadOnly as for any file.
StreamInfo MakeFormatInfo(const AudioFormat& format, bool readOnly);

// True when the current user may not write the file, or no write permission
// bit is set at all (the decoder's writers refuse such a file even for root).
bool FileReadOnly(const QString& path);

}  // namespace quorvex::tags
