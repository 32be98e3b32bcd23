// Real media files made at test time (ffmpeg, lame, our own SMF bytes) and
// the check that the real decoder library is complete enough to use.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/vbmp3_decoder.h"

namespace quorvex::testing {

// The program folder of the build: QUORVEX_BIN_DIR, else the one this test
// was built against.
inline QString BinDir() {
    const QString dir = qEnvironmentVariable("QUORVEX_BIN_DIR");
    return dir.isEmpty() ? QStringLiteral(QUORVEX_TEST_BIN_DIR) : dir;
}

inline bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A tagged MP3 of a sine tone.
inline bool MakeMp3(const QString& path, int seconds, const QString& title, const QString& artist) {
    const QString wav = path + ".src.wav";
    const bool ok = Run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                                   "-ar", "44100", "-ac", "2", wav}) &&
                    Run("lame", {"--quiet", "-b", "128", "--tt", title, "--ta", artist, wav, path});
    QFile::remove(wav);
    return ok;
}

// A tagged FLAC of a sine tone.
inline bool MakeFlac(const QString& path, int seconds, const QString& title, const QString& artist) {
    return Run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ar",
                          "44100", "-ac", "2", "-c:a", "flac", "-metadata", "title=" + title,
                          "-metadata", "artist=" + artist, path});
}

inline bool MakeWma(const QString& path, int seconds) {
    return Run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=330:duration=%1").arg(seconds), "-ar",
                          "44100", "-ac", "2", "-c:a", "wmav2", path});
}

// A one-track SMF: a track name, then one note per half second.
inline bool MakeMidi(const QString& path, int notes) {
    QByteArray track;
    auto delta = [&track](int ticks) {  // ticks < 16384
        if (ticks >= 128) track.append(char(0x80 | (ticks >> 7)));
        track.append(char(ticks & 0x7F));
    };
    delta(0);
    track.append("\xff\x03\x04Tune", 7);
    delta(0);
    track.append("\xff\x51\x03\x07\xa1\x20", 6);  // 120 bpm
    delta(0);
    track.append("\xc0\x00", 2);
    for (int i = 0; i < notes; ++i) {
        delta(0);
        track.append(char(0x90)).append(char(60 + i % 12)).append(char(100));
        delta(480);
        track.append(char(0x80)).append(char(60 + i % 12)).append(char(0));
    }
    delta(0);
    track.append("\xff\x2f\x00", 3);
    QByteArray smf("MThd\0\0\0\x06\0\0\0\x01\x01\xe0", 14);
    smf.append("MTrk");
    const quint32 n = track.size();
    smf.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    smf.append(track);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(smf) == smf.size();
}

// The built decoder library, or nullptr with the reason in *why (a missing
// file or missing calls; tests skip then).
inline std::unique_ptr<platform::Vbmp3Decoder> LoadRealDecoder(QString* why) {
    auto decoder = platform::Vbmp3Decoder::Load(BinDir() + QStringLiteral("/libvbmp3.so"), why);
    if (decoder && !decoder->missingSymbols().isEmpty()) {
        *why = "libvbmp3.so lacks " + decoder->missingSymbols().join(' ');
        return nullptr;
    }
    return decoder;
}

// LoadRealDecoder's library, initialised.
inline std::unique_ptr<platform::Vbmp3Decoder> InitRealDecoder(QString* why) {
    auto decoder = LoadRealDecoder(why);
    if (decoder) decoder->init();
    return decoder;
}

}  // namespace quorvex::testing
