// The media control interface (libs/mci) as the program calls it. The
// program sends the command texts of the alias "MediaFile" only, and opens
// files through openFile.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::platform {

class MediaControl {
  public:
    virtual ~MediaControl() = default;
    // Sends one command. Returns 0 on success, a positive error number
    // otherwise (337: the output device is busy). When reply is given, it
    // receives the reply text (at most replySize - 1 bytes, cut at its first
    // NUL); it is left empty on failure. UI thread; never waits on audio.
    virtual int32_t sendString(const QString& command, QString* reply = nullptr,
                               int32_t replySize = 0) = 0;
    // Opens path under the alias "MediaFile" (sequencer: as a MIDI file),
    // the path passed as data: quotes, blanks or keywords in it are part of
    // the name. Returns 0 or an error number as sendString does.
    virtual int32_t openFile(const QString& path, bool sequencer) = 0;
    // The output device later plays open ("" automatic; mciSetOutputDevice)
    // and how often the chosen one was found missing (mciGetOutputFallbacks).
    // Without them (a stand-in) nothing is chosen and nothing missed.
    virtual int32_t setOutputDevice(const QString& id) {
        (void)id;
        return 0;
    }
    virtual int32_t outputFallbacks() { return 0; }
};

// Error number of a busy output device.
inline constexpr int32_t kMciDeviceBusy = 337;

}  // namespace quorvex::platform
