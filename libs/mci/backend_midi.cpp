// libmci_midi.so: MIDI files through FluidSynth, for libmci.so.
#include "backends.h"
#include "mci.h"
#include "midi_source.h"

extern "C" __attribute__((visibility("default"))) int quorvex_mci_midi_create(const char* path,
                                                                           quorvex::mci::Source** out) {
    try {
        std::unique_ptr<quorvex::mci::Source> s;
        const int r = quorvex::mci::MidiSource::create(path, s);
        *out = s.release();
        return r;
    } catch (const std::bad_alloc&) {
        return MCI_ERR_OUT_OF_MEMORY;
    }
}
