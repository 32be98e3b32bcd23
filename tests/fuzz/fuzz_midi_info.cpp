// ReadMidiInfo: the header numbers and texts a playlist row takes from a MIDI file.
#include <QString>

#include "fuzz_support.h"
#include "playlist/midi_info.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzz::WriteInput("song.mid", data, size));
    const playlist::MidiInfo info = playlist::ReadMidiInfo(path);
    (void)info;
    return 0;
}
