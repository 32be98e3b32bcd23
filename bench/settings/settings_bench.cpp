// How long ReadSettings and WriteSettings take on ordinary and on hostile
// settings files: the file an exit writes, a 50 MB file (over the reader's
// cap: refused), 15 MB of one line, 15 MB of short key lines, and a 15 MB
// value of a path key. Prints the median and the worst time per call.
//
//   settings_bench [rounds]     (files are made in a temporary folder)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "player/player.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"

namespace {

using namespace quorvex;

struct Times {
    double median = 0;
    double worst = 0;
};

Times Measure(int rounds, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player(decoder, mci, view, options);
    settings::InstallOptionHandlers(player);

    const QString normal = dir.path() + "/normal.ini";
    settings::ReadSettings(player, normal);
    settings::WriteSettings(player, normal);
    QByteArray shortLines;
    for (int i = 0; shortLines.size() < 15 * 1000 * 1000; ++i) {
        shortLines += "k" + QByteArray::number(i) + "=1\n";
    }
    struct Input {
        const char* name;
        QByteArray bytes;  // empty: the exit's own file
    };
    const Input inputs[] = {
        {"written at exit", {}},
        {"50 MB (over the cap)", QByteArray(50 * 1000 * 1000, 'x')},
        {"15 MB, one line", QByteArray(15 * 1000 * 1000, 'x')},
        {"15 MB of short keys", "[Option]\n" + shortLines},
        {"15 MB path value", "[Main]\nFileName=/" + QByteArray(15 * 1000 * 1000, 'p') + "\n"},
    };
    std::printf("%-22s %12s %12s %12s %12s\n", "file", "read med", "read worst", "write med",
                "write worst");
    for (const Input& in : inputs) {
        const QString path = dir.path() + "/in.ini";
        if (in.bytes.isEmpty()) {
            QFile::remove(path);
            QFile::copy(normal, path);
        } else {
            Write(path, in.bytes);
        }
        const Times read = Measure(rounds, [&] { settings::ReadSettings(player, path); });
        const Times write = Measure(rounds, [&] { settings::WriteSettings(player, path); });
        std::printf("%-22s %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", in.name, read.median, read.worst,
                    write.median, write.worst);
    }
    return 0;
}
