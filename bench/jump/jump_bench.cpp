// Jump-window timings over a 30,000-row list of mixed Japanese and Latin
// tags: the first fold of the rows, then queries typed one character at a
// time (and typed back), each keystroke timed for the matching alone and
// for the window (text box, results, a repaint).
// Usage: jump_bench [rows, default 30000]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "playlist/jump_index.h"
#include "playlist/jump_window.h"
#include "playlist/playlists.h"

using namespace quorvex::playlist;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const char* const kWords[] = {
    "夜明け", "さくら", "ロビンソン", "ﾗﾌﾞ", "ソング", "テスト", "てすと", "Love", "Song", "Night",
    "Blue", "海", "空", "風の", "うた", "メモリー", "ﾒﾓﾘｰ", "Ｄｒｅａｍ", "Dream", "Summer",
    "夏祭り", "チェリー", "Heart", "Ｈｅａｒｔ", "未来", "トーキョー", "Tokyo", "Rain", "雨",
    "星", "Star", "ｽﾀｰ", "Remix", "ライブ", "Live", "Version", "Ⅱ", "①", "Café", "の",
};
const char* const kArtists[] = {
    "スピッツ", "ｽﾋﾟｯﾂ", "宇多田ヒカル", "The Beatles", "ＹＭＯ", "椎名林檎", "Perfume",
    "サザンオールスターズ", "Mr.Children", "きゃりーぱみゅぱみゅ", "Daft Punk", "坂本龍一",
    "ＢＯＯＷＹ", "Radiohead", "いきものがかり", "ＲＡＤＷＩＭＰＳ", "Björk", "松任谷由実",
};

std::vector<PlaylistRow> MakeRows(int n) {
    std::mt19937 rng(2027);
    auto pick = [&rng](auto& pool) {
        return U(pool[std::uniform_int_distribution<size_t>(0, std::size(pool) - 1)(rng)]);
    };
    std::vector<PlaylistRow> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int words = 1 + static_cast<int>(rng() % 4);
        QString title;
        for (int w = 0; w < words; ++w) title += (w ? QStringLiteral(" ") : QString()) + pick(kWords);
        const QString artist = pick(kArtists) + (rng() % 5 == 0 ? QString::number(rng() % 90) : QString());
        const QString album = pick(kWords) + QStringLiteral(" ") + pick(kWords);
        PlaylistRow r;
        r.cells = {title, artist, album, QStringLiteral("04:%1").arg(rng() % 60, 2, 10, QLatin1Char('0')),
                   QStringLiteral("/home/user/音楽/%1/%2/%3 %4.mp3")
                       .arg(artist, album).arg(i % 20 + 1, 2, 10, QLatin1Char('0')).arg(title)};
        rows.push_back(std::move(r));
    }
    return rows;
}

// Every keystroke of typing each query and typing it back to empty.
std::vector<QString> Keystrokes() {
    const char* const queries[] = {"てすと", "ﾗﾌﾞ そんぐ", "the beatles", "ＳＰＩＴＺ",
                                   "すぴっつ ろびんそん", "dream ①", "cafe", "zzzq"};
    std::vector<QString> out;
    for (const char* q : queries) {
        const QString s = U(q);
        for (qsizetype k = 1; k <= s.size(); ++k) out.push_back(s.left(k));
        for (qsizetype k = s.size() - 1; k >= 0; --k) out.push_back(s.left(k));
    }
    return out;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %5zu keystrokes  median %7.3f ms  p95 %7.3f ms  max %7.3f ms\n", what,
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30000;
    Playlists lists;
    lists.list(0).appendRows(MakeRows(n));
    const std::vector<QString> keys = Keystrokes();

    {
        JumpIndex index(lists.list(0));
        QElapsedTimer t;
        t.start();
        index.Refresh();
        std::printf("%d rows: first fold %.1f ms\n", lists.list(0).count(), Ms(t));
        std::vector<double> ms;
        size_t found = 0;
        for (const QString& k : keys) {
            t.start();
            found += index.Find(k).size();
            ms.push_back(Ms(t));
        }
        Report("matching alone", ms);
        std::printf("(%zu rows found over all keystrokes)\n", found);
    }
    {
        JumpWindow window(lists);
        window.show();
        QCoreApplication::processEvents();
        window.queryBox()->clear();
        std::vector<double> ms, update;
        QElapsedTimer t;
        for (int round = 0; round < 2; ++round) {
            // The first round draws each glyph for the first time.
            ms.clear();
            update.clear();
            for (const QString& k : keys) {
                t.start();
                window.queryBox()->setText(k);
                update.push_back(Ms(t));
                window.repaint();
                ms.push_back(Ms(t));
            }
            std::printf("window, round %d:\n", round + 1);
            Report("  box and results", update);
            Report("  box, results and repaint", ms);
        }
    }
    return 0;
}
