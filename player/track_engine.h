// The engine that plays the current track: the decoder library or the
// media control interface. The player picks one by the track's type code
// (Player::engine) and sends every transport command through it.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::player {

// What an opened track shows: the title and artist slots, the length, and
// for decoder files the bit-rate and rate labels.
struct TrackFacts {
    QString title;
    QString artist;
    int32_t lengthSec = 0;
    QString bitRateText;  // mainLabel(4); empty: left as it is
    QString rateText;     // mainLabel(5); empty: left as it is
};

class TrackEngine {
  public:
    virtual ~TrackEngine() = default;

    // The decoder library's files: shaping, visualization, lyrics, tags.
    virtual bool IsDecoder() const = 0;
    // Opens the file; false when it cannot be played.
    virtual bool Open(const QString& file) = 0;
    // After Open (and after pending events ran): what the track shows.
    virtual TrackFacts Describe(const QString& file) = 0;

    enum class Started { Playing, Busy, Failed };
    // Plays from the track's start. Busy: the device is in use, try again.
    virtual Started Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Moves the playing or paused track to whole second sec.
    virtual void Seek(int32_t sec) = 0;

    enum class Progress {
        Playing,   // *sec: the position heard
        Ended,     // stopped or at its end
        AtLength,  // reached its length (*sec past it): stopped here, shown
        Failed,    // the engine reported an error
    };
    virtual Progress Poll(int32_t* sec) = 0;
};

}  // namespace quorvex::player
