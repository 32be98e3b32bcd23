// Standard MIDI files (format 0, 1 and 2; also inside RIFF RMID): the
// events of all tracks merged by tick, and the tempo map that turns ticks
// into time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::mci {

struct MidiEvent {
    uint32_t tick = 0;
    uint8_t status = 0;  // channel message 0x80..0xEF, or 0xF0 (sysex)
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t sysex = 0;  // for 0xF0: index into MidiSequence::sysex
};

class MidiSequence {
  public:
    // Parses a whole file image; false (and the sequence empty) when it is
    // no MIDI file. A truncated or damaged track ends where it breaks.
    bool parse(const uint8_t* data, size_t size);
    bool load(const std::string& path);

    // Microseconds from the start to tick.
    int64_t tickToUs(uint32_t tick) const;
    // The end: the last event of any track (end-of-track included).
    uint32_t endTick() const { return endTick_; }
    int64_t lengthUs() const { return tickToUs(endTick_); }

    const std::vector<MidiEvent>& events() const { return events_; }
    // Sysex messages without the leading 0xF0 and without a final 0xF7.
    const std::vector<std::vector<uint8_t>>& sysex() const { return sysex_; }

    // True when the file starts like an SMF or an RMID file.
    static bool looksLikeMidi(const std::string& path);

  private:
    struct Tempo {
        uint32_t tick;
        int64_t us;  // time at tick
        uint32_t usPerQuarter;
    };
    bool parseTrack(const uint8_t* p, size_t size, uint16_t track, std::vector<Tempo>& tempos);
    void clear();

    std::vector<MidiEvent> events_;
    std::vector<std::vector<uint8_t>> sysex_;
    std::vector<Tempo> tempo_;  // sorted by tick, first at tick 0
    uint32_t endTick_ = 0;
    uint16_t division_ = 0;      // ticks per quarter note (bit 15 clear)
    double usPerTickSmpte_ = 0;  // > 0 for SMPTE time division
};

}  // namespace quorvex::mci
