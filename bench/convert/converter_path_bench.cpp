// The converter window's path against calling the libraries directly, on
// the same generated WAVE / MP3 in the same run: the GOGO.DLL frame loop
// inside the start click (ShowTime on the skinned main window's seek bar
// and the pending events after every frame) against the bare loop; the decoder
// library's encoder and decoder with the window's timers running against
// polling them bare. Both sides go through the platform interfaces over
// the built libraries.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "convert/converter.h"
#include "convert/form_conv.h"
#include "libs/gogo/gogo.h"
#include "mainwindow/plain_main_window.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/gogo_encoder.h"
#include "platform/mci_media_control.h"
#include "platform/vbmp3_decoder.h"

using namespace quorvex;

namespace {

// The bench's music-like signal: chords with vibrato, a bass line, noise.
bool WriteWave(const QString& path, int seconds) {
    const int rate = 44100;
    QByteArray data;
    data.reserve(rate * seconds * 4);
    uint32_t noise = 1;
    const double chord[] = {261.6, 329.6, 392.0, 523.3};
    for (int64_t i = 0; i < int64_t{rate} * seconds; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double step = std::floor(t * 2);
        double l = 0, r = 0;
        for (int k = 0; k < 4; ++k) {
            const double hz = chord[k] * (1 + 0.25 * std::fmod(step, 3)) *
                              (1 + 0.003 * std::sin(2 * M_PI * 5 * t));
            const double v = 0.12 * std::sin(2 * M_PI * hz * t);
            l += v * (k % 2 ? 0.6 : 1.0);
            r += v * (k % 2 ? 1.0 : 0.6);
        }
        const double bass = 0.25 * std::sin(2 * M_PI * 55 * (1 + std::fmod(step, 4) / 4) * t);
        noise = noise * 1664525u + 1013904223u;
        const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.04;
        for (double s : {l + bass + n, r + bass - n}) {
            const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
            data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
    }
    auto le = [](QByteArray& b, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.append(char((v >> (8 * k)) & 0xFF));
    };
    QByteArray h("RIFF");
    le(h, 36 + data.size(), 4);
    h.append("WAVEfmt ");
    le(h, 16, 4);
    le(h, 1, 2);
    le(h, 2, 2);
    le(h, rate, 4);
    le(h, rate * 4, 4);
    le(h, 4, 2);
    le(h, 16, 2);
    h.append("data");
    le(h, data.size(), 4);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h + data) == h.size() + data.size();
}

class SilentShell : public platform::Shell {
  public:
    QString answer;
    void messageBox(const QString& text, const QString&, platform::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&) override { return true; }
    QString openFileDialog(const QString&, const QString&, const QString&) override {
        return answer;
    }
    QString saveFileDialog(const QString&, const QString&, const QString&) override { return {}; }
    QString folderDialog(const QString&, const QString&) override { return {}; }
    QString fontDialog(const QString&) override { return {}; }
    bool openUrl(const QString&) override { return false; }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Runs the event loop until done() holds, checking every millisecond.
template <typename F>
void RunUntil(F done) {
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    if (!done()) loop.exec();
}

struct Bench {
    platform::Vbmp3Decoder& decoder;
    platform::GogoEncoder& gogo;
    player::Player& player;
    convert::Converter& converter;
    convert::FormConv& form;
    SilentShell& shell;
    QString wav, mp3, dir;

    // One kind chosen in the window, the source answered.
    void Choose(int option, const QString& source) {
        form.DecOption(option)->click();
        shell.answer = source;
        form.Command(2)->click();
    }

    double GogoDirect() {
        QElapsedTimer t;
        t.start();
        const QString dst = dir + "/direct.mp3";
        gogo.initializeWork();
        gogo.setConfigure(MPGE_ITEM_INPUT, 0, &wav);
        gogo.setConfigure(MPGE_ITEM_OUTPUT, 0, &dst);
        gogo.setConfigure(MPGE_ITEM_OUTFREQ, 44100, nullptr);
        gogo.setConfigure(MPGE_ITEM_MODE, 2, nullptr);
        gogo.setConfigure(MPGE_ITEM_BITRATE, 128, nullptr);
        if (gogo.detectConfigure() != MPGE_OK) return -1;
        int32_t frames = 0, rc;
        gogo.getConfigure(MPGE_ITEM_FRAMES, &frames);
        while ((rc = gogo.processFrame()) == MPGE_OK) {
        }
        gogo.closeCoder();
        gogo.endCoder();
        return rc == MPGE_FINISHED ? t.nsecsElapsed() / 1e9 : -1;
    }
    double GogoWindow() {
        Choose(convert::kDecOptionGogo, wav);
        QElapsedTimer t;
        t.start();
        form.Command(4)->click();  // runs to its end inside the click
        const double s = t.nsecsElapsed() / 1e9;
        return player.state().FileTypeName == "MP3" ? s : -1;
    }

    double EncodeDirect() {
        QElapsedTimer t;
        t.start();
        EncodeInfo info{};
        if (!decoder.encodeOpen(wav, &info) || !decoder.encodeStart(dir + "/direct_f.mp3"))
            return -1;
        while (decoder.getEncodeState(nullptr, nullptr)) QThread::usleep(1000);
        return t.nsecsElapsed() / 1e9;
    }
    // Library end (polled beside Timer7) and the converter's end (Timer7).
    std::pair<double, double> EncodeWindow() {
        Choose(convert::kDecOptionFraunhofer, wav);
        QElapsedTimer t;
        t.start();
        form.Command(4)->click();
        double lib = -1;
        RunUntil([&] {
            if (lib < 0 && decoder.getEncodeState(nullptr, nullptr) == 0)
                lib = t.nsecsElapsed() / 1e9;
            return converter.running() == convert::Running::None;
        });
        const double done = t.nsecsElapsed() / 1e9;
        if (player.state().FileTypeName != "MP3") return {-1, -1};
        return {lib, done};
    }

    double DecodeDirect() {
        QElapsedTimer t;
        t.start();
        decoder.close();
        InputInfo info{};
        if (!decoder.open(mp3, &info) || !decoder.decodeWave(dir + "/direct.wav")) return -1;
        while (decoder.getState(nullptr)) QThread::usleep(1000);
        const double s = t.nsecsElapsed() / 1e9;
        decoder.close();
        return s;
    }
    std::pair<double, double> DecodeWindow() {
        Choose(convert::kDecOptionDecode, mp3);
        QElapsedTimer t;
        t.start();
        form.Command(4)->click();
        double lib = -1;
        RunUntil([&] {
            if (lib < 0 && decoder.getState(nullptr) == 0) lib = t.nsecsElapsed() / 1e9;
            return converter.running() == convert::Running::None;
        });
        const double done = t.nsecsElapsed() / 1e9;
        if (player.state().FileTypeName != "WAV") return {-1, -1};
        return {lib, done};
    }
};

void Report(const char* what, double direct, double window) {
    if (direct <= 0 || window <= 0) {
        std::printf("%-34s not available (direct %.3f s, window %.3f s)\n", what, direct, window);
        return;
    }
    std::printf("%-34s direct %7.3f s  window %7.3f s  cost %+5.1f %%\n", what, direct, window,
                (window / direct - 1) * 100);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 120;
    const int runs = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 3;
    const QString bin = QCoreApplication::applicationDirPath();
    auto decoder = platform::Vbmp3Decoder::Load(bin + "/libvbmp3.so");
    auto gogo = platform::GogoEncoder::Load(bin + "/libgogo.so");
    if (!decoder || !gogo) {
        std::fprintf(stderr, "libvbmp3.so or libgogo.so missing in %s\n", qPrintable(bin));
        return 1;
    }
    decoder->init();
    QTemporaryDir tmp;
    const QString wav = tmp.path() + "/in.wav";
    if (!WriteWave(wav, seconds)) return 1;

    // The skinned main window with the default skin: its seek bar draws
    // the progress.
    platform::MciMediaControl mci;
    mainwindow::PlainMainWindow startView;
    settings::Options options;
    player::Player player(*decoder, mci, startView, options);
    SilentShell shell;
    mainwindow::HostAdapter host(player, shell);
    mainwindow::SkinnedMainWindow window(player, host);
    mainwindow::MainViewAdapter view(window);
    player.setView(view);
    window.LoadSkin(bin + "/skin/default/default.tsk");
    window.show();
    convert::Converter converter(player, shell);
    converter.setEncoder(gogo.get());
    // Timer7 and the monitor's hand-back, as the attachment connects them.
    player.hooks().ticks.EncodeProgress = [&converter] { converter.EncodeProgressTick(); };
    QObject::connect(&player, &player::Player::conversionDecoded, &player,
                     [&converter] { converter.DecodingDone(); });
    convert::FormConv form(converter, &window);
    form.show();
    Bench b{*decoder, *gogo, player, converter, form, shell, wav, QString(), tmp.path()};

    // The MP3 to decode: the window's own FraunhoferIIS result.
    b.EncodeWindow();
    b.mp3 = tmp.path() + "/source.mp3";
    if (!QFile::rename(tmp.path() + "/in.mp3", b.mp3)) return 1;

    std::printf("%d s of 44.1 kHz stereo, %d runs each (medians)\n", seconds, 2 * runs);
    std::vector<double> gd, gw, ed, ewLib, ewDone, dd, dwLib, dwDone;
    // Each pair in both orders, so that neither side gains from the caches.
    for (int i = 0; i < 2 * runs; ++i) {
        const bool directFirst = i % 2 == 0;
        auto direct = [&] {
            gd.push_back(b.GogoDirect());
            ed.push_back(b.EncodeDirect());
            dd.push_back(b.DecodeDirect());
        };
        auto window = [&] {
            gw.push_back(b.GogoWindow());
            auto [el, edn] = b.EncodeWindow();
            ewLib.push_back(el);
            ewDone.push_back(edn);
            auto [dl, ddn] = b.DecodeWindow();
            dwLib.push_back(dl);
            dwDone.push_back(ddn);
        };
        if (directFirst) direct();
        window();
        if (!directFirst) direct();
    }
    Report("WAVE->MP3 GOGO.DLL frame loop", Median(gd), Median(gw));
    Report("WAVE->MP3 FraunhoferIIS, library", Median(ed), Median(ewLib));
    Report("MP3->WAVE decoding, library", Median(dd), Median(dwLib));
    std::printf("the converter's end after the library's: FraunhoferIIS %.3f s (Timer7, 500 ms), "
                "decoding %.3f s (Timer1, 1000 ms)\n",
                Median(ewDone) - Median(ewLib), Median(dwDone) - Median(dwLib));
    decoder->free();
    return 0;
}
