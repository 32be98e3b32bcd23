// The program's shared state: the player state of the current track and
// the play source, and the other globals every window reads. One instance of
// each lives for the whole run (owned by the application object); everything
// touches it on the UI thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quorvex::player {

// The extensions of the formats the decoder library plays through FFmpeg,
// as a pattern ("*.ext;..."), joined to every playable-file pattern.
#define QUORVEX_CODED_PATTERN \
    "*.flac;*.ogg;*.oga;*.opus;*.m4a;*.m4b;*.aac;*.ape;*.wv;*.tta;*.mpc;*.aif;*.aiff;*.aifc;*.caf;*.tak;*.dsf;*.dff"

// Type codes of DetectFileType (the value modulo 100 chooses the engine).
enum FileTypeCode : int16_t {
    kTypeNone = 0,
    kTypeWavePcm = 1,   // decoder, PCM WAVE
    kTypeWaveMpeg = 2,  // decoder, WAVE carrying MPEG audio
    kTypeMp3 = 3,       // decoder, plain MPEG audio
    kTypeRmp = 4,       // decoder, RIFF RMP3
    kTypeCoded = 5,     // decoder through FFmpeg: FLAC, Ogg, Opus, MP4, ... (no
                        // down-sampling, no RMP conversion)
    kTypeMidi = 10,     // media control, sequencer
    kTypeCdAudio = 20,  // media control, CD track
    kTypeWma = 30,      // media control
    kTypeWaveMci = 40,  // media control, WAVE the decoder refused
};

// The engine part of a type code is one the decoder library plays (1 to 5):
// everything the program does with decoder files (transport, shaping,
// visualization, lyrics, tags, conversion to WAVE) goes by this test.
inline bool IsDecoderFile(int engineCode) { return engineCode >= kTypeWavePcm && engineCode <= kTypeCoded; }

// Values of PlayState.
enum PlayStateValue : int16_t {
    kStopped = 0,
    kPlaying = 1,
    kPaused = 2,
    kError = 3,
    kLoading = 4,
    kWaiting = 5,     // output device busy; Timer5 retries
    kConvDecode = 6,  // the converter decodes
    kConvEncode = 7,  // the converter encodes
};

// Values of PitchMode.
enum PitchModeValue : int16_t { kPitchNormal = 0, kPitchHigh = 1, kPitchLow = 2, kDoubleSpeed = 3 };

// The engine calls that undo a PitchMode's speed: from double speed the
// step pitch returns to 1 of 5, from high or low pitch the pitch to 100 %;
// normal speed needs none. The player and the main window both reset
// through it.
void UndoPitchModeCalls(int16_t mode, const std::function<void(int32_t percent)>& setPitch,
                        const std::function<void(int32_t step, int32_t base)>& setStepPitch);

// Values of PlayMode.
enum PlayModeValue : int16_t { kSingle = 0, kRepeat = 1, kProgram = 2, kRandom = 3 };

// The current track and the play source.
struct PlayerState {
    QString CurrentFile;   // full path; empty when there is none
    int16_t FileType = 0;  // FileTypeCode plus decoder flag digits
    QString FileTypeName;  // "MP3", "RMP", "MIDI", "CD-DA", "WMA", "WAV", "" or, for
                           // kTypeCoded, the upper-case extension ("FLAC", "OPUS")
    int16_t PlayState = kStopped;
    int16_t PitchMode = kPitchNormal;
    int32_t TrackLenSec = 0;
    int32_t PlayPosSec = 0;
    int32_t CdTrackStart = 0;   // CD track: its start on the disc, seconds
    QString MciReply;           // last media-control status reply, cut and trimmed
    int16_t TrackFromList = 0;  // non-zero: chosen from a list (may advance/repeat)
    int16_t LyricsPresent = 0;  // 0 none, 1 timed lyrics in the decoder, 2 untimed text

    int16_t PlayMode = kSingle;
    int16_t CurrentListNo = 0;                        // play source 0..2 (lists A, B, C)
    bool PlayFromCdList = false;                      // next/previous walk the CD track list
    std::array<int16_t, 4> ListPos{-1, -1, -1, -1};   // current row per source; 3 = CD list
    std::array<std::vector<int32_t>, 4> RandomOrder;  // per source a permutation of its rows
    std::array<int32_t, 8> RandomCursor{};            // 0..3 cursor per source, 4..7 last position
    int16_t ViewTicks = 0;
    int16_t FileTypeEngine() const { return static_cast<int16_t>(FileType % 100); }
};

// The other globals shared between the subsystems. The settings file keeps
// the booleans as 0/1 numbers; here they are plain bool.
struct SharedState {
    // Start-up and shut-down.
    QString MediaFilter;       // playable-file pattern, set at start
    bool AppClosing = false;   // set just before the secondary windows unload
    bool ListChanged = false;  // a playlist changed; the list file is written at exit
    intptr_t MixerHandle = 0;  // non-zero while the mixer is open

    // Visualization.
    int16_t ViewType = 0;       // tens digit group, units digit variant
    int16_t AnalyzerFlags = 0;  // units digit FFT window, tens digit 1 when the display is on

    // Settings globals.
    int16_t TitleMode = 0;  // 0: title in mainLabel(0), artist in mainLabel(1); 1 the other way
    int16_t TimeMode = 0;   // 0 elapsed, 1 remaining
    QString SkinName;
    QString CurDir;
    int16_t ListType = 0;  // non-zero: playlist rows from tag information
    int16_t LyricsLine = 5;
    std::array<std::array<int32_t, 10>, 5> EqPreset{};  // tenths of a dB

    // Lyrics.
    bool LyricsInWindow = true;            // lyrics go to the lyrics window (no skin panel)
    std::array<int32_t, 5> LyricsColor{};  // 0 scheme 0..7; 1, 2 window colours; 3, 4 panel

    // Sound.
    int16_t VolumePercent = 0;
    std::array<int32_t, 10> EqBands{};  // tenths of a dB; what the decoder receives

    // Main window.
    bool ButtonBusy = false;
    bool KeyLatch = false;

    // Playlist window.
    bool ListWindowShown = false;
    QString CdDriveLetter;  // CD device path or disc image
};

// The playable-file pattern set at start.
inline constexpr char kMediaFilter[] =
    "*.mp1;*.mp2;*.mp3;*.mpg;*.rmp;*.wav;*.mid;*.rmi;*.cda;*.wma;" QUORVEX_CODED_PATTERN;

// True when the last four characters of path occur in the pattern, ignoring
// case, or (for extensions of other than three letters: ".wv", ".flac",
// ".opus", ".aiff") the extension is one of the pattern's "*.ext" entries.
bool MatchesMediaFilter(const QString& filter, const QString& path);

}  // namespace quorvex::player
