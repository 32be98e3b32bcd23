// ReplayGain values in tags: reading them from every tag kind the library
// reads (ID3v2 TXXX and RVA2, APE, Vorbis comments, MP4 freeform atoms, the
// R128 gains of Opus) and writing them in the file's own tag kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vbmp3.h"

namespace vbmp3::tags {

struct ReplayGain {
    std::optional<double> trackGain, trackPeak, albumGain, albumPeak;  // dB; linear peak
    bool any() const { return trackGain || trackPeak || albumGain || albumPeak; }
};

// A gain text in dB: "-6.50 dB", "+3.2 dB", "-6.5", "-6.50dB"; a decimal
// point only (a comma is refused), blanks around it allowed. None for
// anything else and for values beyond +-64 dB.
std::optional<double> ParseGainDb(std::string_view text);
// A linear peak: a plain non-negative number up to 100 ("0.988553").
std::optional<double> ParsePeak(std::string_view text);
// An Opus R128 gain: a signed integer in 1/256 dB relative to -23 LUFS, as
// dB relative to ReplayGain's -18 LUFS reference (+5 dB).
std::optional<double> ParseR128Gain(std::string_view text);

// The values the file's tags carry (none for files without any).
ReplayGain ReadReplayGain(const std::string& path);

// Writes the values that are set (the others stay as they are) into the
// file's own tag kind: REPLAYGAIN_* Vorbis comments, APE items or ID3v2 TXXX
// frames, MP4 freeform atoms, R128_TRACK_GAIN / R128_ALBUM_GAIN in Opus. A
// new image of the file replaces it; the audio bytes are untouched. False
// (the file untouched) for files without such a tag kind (RMP, WAVE carrying
// MPEG audio) and when it cannot be written.
bool WriteReplayGain(const std::string& path, const ReplayGain& values);

// The linear gain playback applies to a file: mode 0 off (1), 1 track, 2
// album (the track's values where the album's are missing). A file with a
// gain gets gain + preamp dB, lowered so that its peak stays at full scale
// where the peak is known; one without gets `fallbackDb`.
double PlaybackScale(const ReplayGain& rg, int mode, double preampDb, double fallbackDb);

// The C record's form: gains in 1/100 dB, peaks in millionths.
ReplayGain FromRecord(const ReplayGainInfo& info);
void ToRecord(const ReplayGain& rg, ReplayGainInfo* info);

// Gain and peak texts as written: "-6.50 dB", "0.988553".
std::string GainText(double db);
std::string PeakText(double peak);

}  // namespace vbmp3::tags
