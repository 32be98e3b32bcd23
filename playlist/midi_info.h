// The few facts a playlist row and the track loader take from a standard
// MIDI file: the header numbers and the title and copyright texts of the
// first track. A plain byte search over the file, bounded by its length.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvex::playlist {

struct MidiInfo {
    int16_t format = 0;
    int16_t tracks = 0;
    int16_t division = 0;
    QString title;
    QString copyright;
};

// Reads the file; a missing or short file gives an empty MidiInfo.
MidiInfo ReadMidiInfo(const QString& path);
// The same search over bytes already read.
MidiInfo ParseMidiInfo(const QByteArray& bytes);

}  // namespace quorvex::playlist
