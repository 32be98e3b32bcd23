// How long the UI thread is held by the player's operations with the real
// libraries: LoadTrack, PlayTrack, a monitor tick, pause/resume and
// StopTrack for an MP3 (libvbmp3), a MIDI file and a WMA (libmci), played
// to ALSA's null device. Prints the median and the worst time per call.
//
//   spine_bench [rounds]     (in the program folder; files are made in /tmp)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/mci_media_control.h"
#include "platform/vbmp3_decoder.h"
#include "player/player.h"

namespace {

using namespace quorvex;

bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

bool MakeMidi(const QString& path) {
    QByteArray track("\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x00", 10);
    for (int i = 0; i < 240; ++i) {
        track.append(char(0)).append(char(0x90)).append(char(60 + i % 12)).append(char(100));
        track.append(char(0x83))
            .append(char(0x60))
            .append(char(0x80))
            .append(char(60 + i % 12))
            .append(char(0));
    }
    track.append("\x00\xff\x2f\x00", 4);
    QByteArray smf("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk", 18);
    const quint32 n = track.size();
    smf.append(char(n >> 24))
        .append(char(n >> 16))
        .append(char(n >> 8))
        .append(char(n))
        .append(track);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(smf) == smf.size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    qputenv("QUORVEX_ALSA_DEVICE", "null");
    QString why;
    // The benchmark sits in the program folder, beside libvbmp3.so.
    auto decoder =
        platform::Vbmp3Decoder::Load(QCoreApplication::applicationDirPath() + "/libvbmp3.so", &why);
    if (!decoder) {
        std::fprintf(stderr, "spine_bench: %s\n", qPrintable(why));
        return 1;
    }
    decoder->init();
    QTemporaryDir dir;
    const QString mp3 = dir.path() + "/b.mp3", mid = dir.path() + "/b.mid",
                  wma = dir.path() + "/b.wma";
    const QString wav = dir.path() + "/b.wav";
    if (!Run("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=240", "-ar", "44100", "-ac", "2", wav}) ||
        !Run("lame", {"--quiet", "-b", "192", wav, mp3}) ||
        !Run("ffmpeg", {"-loglevel", "error", "-i", wav, "-c:a", "wmav2", wma}) || !MakeMidi(mid)) {
        std::fprintf(stderr, "spine_bench: cannot make the media files\n");
        return 1;
    }
    platform::MciMediaControl mci;
    player::NullMainView view;
    settings::Options options;
    player::Player p(*decoder, mci, view, options);
    p.hooks().player.LetEventsRun = [] { QCoreApplication::processEvents(); };

    std::printf("%-6s %-10s %10s %10s %10s\n", "file", "call", "median ms", "worst ms", "first ms");
    for (const QString& file : {mp3, mid, wma}) {
        // A second and a half apart, as tracks of a session are.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::map<std::string, std::vector<double>> times;
        auto timed = [&times](const char* name, const std::function<void()>& f) {
            QElapsedTimer t;
            t.start();
            f();
            times[name].push_back(t.nsecsElapsed() / 1e6);
        };
        for (int r = 0; r < rounds; ++r) {
            p.state().CurrentFile = file;
            timed("LoadTrack", [&] { p.LoadTrack(); });
            timed("PlayTrack", [&] { p.PlayTrack(); });
            timed("monitor", [&] { p.PlaybackMonitorTick(); });
            timed("pause", [&] { p.TogglePause(); });
            timed("resume", [&] { p.TogglePause(); });
            timed("StopTrack", [&] { p.StopTrack(); });
        }
        for (auto& [name, v] : times) {
            const double first = v.front();
            std::sort(v.begin(), v.end());
            std::printf("%-6s %-10s %10.2f %10.2f %10.2f\n", qPrintable(file.section('.', -1)),
                        name.c_str(), v[v.size() / 2], v.back(), first);
        }
    }
    decoder->close();
    decoder->free();
    mci.sendString("close MediaFile", nullptr, 0);
    return 0;
}
