// Playlist timings: reading a 10,000-row list file (file-name mode), adding
// a folder of 2,000 MP3 files in tag mode through the real decoder library,
// and sorting and deleting in a 10,000-row list, with a list view shown.
// Usage: playlist_bench [program folder holding libvbmp3.so]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/vbmp3_decoder.h"
#include "playlist/list_view.h"
#include "playlist/playlists.h"

using namespace quorvex;
using namespace quorvex::playlist;

namespace {

struct State {
    quorvex::player::PlayerState state;
    quorvex::player::SharedState shared;
};

PlayerPort PortOf(State& s) {
    PlayerPort p(s.state, s.shared);
    p.Random = [] { return static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1); };
    return p;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString programFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    QTemporaryDir dir;

    // 1. The list file: 10,000 rows over the three lists, file-name mode.
    {
        QFile f(dir.path() + "/Quorvex.m3u");
        f.open(QIODevice::WriteOnly);
        for (int k = 0; k < 3; ++k) {
            f.write(k == 0 ? "#ListA\r\n" : (k == 1 ? "#ListB\r\n" : "#ListC\r\n"));
            const int n = k == 0 ? 8000 : 1000;
            for (int i = 0; i < n; ++i) {
                f.write(QStringLiteral("/home/user/音楽/Artist %1/Album %2/%3 Track name.mp3\r\n")
                            .arg(i % 97).arg(i % 13).arg(i, 5, 10, QLatin1Char('0'))
                            .toUtf8());
            }
        }
    }
    State s;
    Playlists lists;
    lists.setPort(PortOf(s));
    ListView view(lists.list(0));
    view.resize(600, 400);
    view.show();
    QElapsedTimer t;
    t.start();
    lists.ReadListFile(dir.path() + "/Quorvex.m3u");
    for (int k = 0; k < 3; ++k) lists.BuildRandomOrder(k);
    app.processEvents();
    std::printf("read list file, 10000 rows, file-name mode: %.1f ms\n", Ms(t));

    // 2. Sorting and deleting in the 8,000-row list shown, then a 10,000-row list.
    for (int c = 0; c < 5; ++c) {
        t.restart();
        lists.SortByHeading(c);
        app.processEvents();
        std::printf("sort 8000 rows by column %d: %.1f ms\n", c + 1, Ms(t));
    }
    lists.list(0).appendRows([&] {
        std::vector<PlaylistRow> extra;
        for (int i = 0; i < 2000; ++i) extra.push_back(lists.list(1).row(i % 1000));
        return extra;
    }());
    for (int i = 0; i < lists.rowCount(0); i += 2) lists.list(0).setSelected(i, true);
    view.applyModelSelection();
    t.restart();
    lists.DeleteSelected();
    app.processEvents();
    std::printf("delete every second row of 10000: %.1f ms\n", Ms(t));
    view.selectAll();
    t.restart();
    lists.DeleteSelected();
    app.processEvents();
    std::printf("delete all 5000 remaining rows: %.1f ms\n", Ms(t));

    // 3. A folder of 2,000 tagged MP3 files in tag mode.
    QString error;
    auto decoder = platform::Vbmp3Decoder::Load(programFolder + "/libvbmp3.so", &error);
    if (!decoder) {
        std::printf("tag mode skipped: %s\n", qPrintable(error));
        return 0;
    }
    decoder->init();
    const QString music = dir.path() + "/music";
    QDir().mkpath(music);
    const QString seed = music + "/seed.mp3";
    QProcess gen;
    gen.start("sh", {"-c", QStringLiteral("ffmpeg -loglevel error -f lavfi -i sine=d=3 -ac 1 -ar "
                                          "22050 -f wav - | lame --quiet -b 32 --tt Title --ta "
                                          "Artist --tl Album - '%1'").arg(seed)});
    gen.waitForFinished(60000);
    QFile seedFile(seed);
    if (!seedFile.open(QIODevice::ReadOnly)) {
        std::printf("tag mode skipped: no sample MP3 (ffmpeg and lame needed)\n");
        return 0;
    }
    const QByteArray bytes = seedFile.readAll();
    seedFile.remove();
    for (int i = 0; i < 2000; ++i) {
        QFile f(music + QStringLiteral("/%1 song.mp3").arg(i, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    lists.rowBuilder().setReader([&](const QString& path, TagInfo* tag, MpegInfo* info) {
        decoder->getFileInfo(path, tag, info);
    });
    lists.rowBuilder().setOptions([] { return RowOptions{true, false, {}}; });
    int progressCalls = 0;
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    lists.setProgress([&](int) {
        ++progressCalls;
        longestGap = std::max(longestGap, gap.elapsed());
        app.processEvents();
        gap.restart();
    });
    t.restart();
    lists.DropItems({music}, 0);
    std::printf("add folder of 2000 MP3 files, tag mode: %.1f ms (%d rows, title '%s', time %s); "
                "events ran %d times, longest gap %lld ms\n",
                Ms(t), lists.rowCount(0), qPrintable(lists.list(0).cell(0, 0)),
                qPrintable(lists.list(0).cell(0, 3)), progressCalls, longestGap);
    decoder->free();
    return 0;
}
