// The media control's standard MIDI file reader and its tempo map.
#include <algorithm>

#include "fuzz_support.h"
#include "smf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorvex::mci::MidiSequence seq;
    if (!seq.parse(data, size)) return 0;
    int64_t last = 0;
    for (const quorvex::mci::MidiEvent& e : seq.events()) {
        if (e.status == 0xf0 && e.sysex >= seq.sysex().size())
            quorvex::fuzz::Fail("sysex event without its message");
        if (e.tick > seq.endTick()) quorvex::fuzz::Fail("event after the end tick");
        const int64_t us = seq.tickToUs(e.tick);
        if (us < last) quorvex::fuzz::Fail("time runs backwards");
        last = us;
    }
    if (seq.lengthUs() < last) quorvex::fuzz::Fail("length before the last event");
    return 0;
}
