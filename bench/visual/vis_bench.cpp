// Ticks per second of every visualization mode on a generated signal, then
// the whole tick as the program runs it: the data fetched from libvbmp3
// playing an MP3, the drawing, and the repaint and flush of the picture in
// a window.
//   vis_bench [seconds per mode, default 0.2]
// Prints one line per mode: ViewType, ticks per second, microseconds per
// tick. The display budget is the 40 ms shortest interval; a tick should
// cost far less than a millisecond.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <thread>

#include "alsa_test_config.h"
#include "bench/common/music_wave.h"
#include "platform/canvas.h"
#include "platform/canvas_widget.h"
#include "platform/random_source.h"
#include "vbmp3.h"
#include "visual/visualization.h"

namespace {

using namespace quorvex;

// A moving two-tone signal at music-like levels (peaks near 100),
// computed ahead so that only the drawing is measured.
class SignalData : public visual::VisualDataSource {
  public:
    static constexpr int kFrames = 64;
    int tick = 0;
    SignalData() {
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < visual::kBands; ++i) {
                const double t = i + f * 7.0;
                wave_[f][0][i] =
                    static_cast<int32_t>(70 * std::sin(t / 9.0) + 25 * std::sin(t / 2.3));
                wave_[f][1][i] =
                    static_cast<int32_t>(60 * std::cos(t / 11.0) + 30 * std::sin(t / 3.1));
                const double env = 110.0 * std::exp(-i / 90.0);
                spec_[f][0][i] =
                    static_cast<int32_t>(env * (0.6 + 0.4 * std::sin(f / 5.0 + i / 13.0)));
                spec_[f][1][i] =
                    static_cast<int32_t>(env * (0.6 + 0.4 * std::cos(f / 6.0 + i / 17.0)));
            }
        }
    }
    void GetWave(int32_t* l, int32_t* r) override { Copy(wave_[tick % kFrames], l, r); }
    void GetSpectrum(int32_t* l, int32_t* r) override { Copy(spec_[tick % kFrames], l, r); }

  private:
    using Frame = int32_t[2][visual::kBands];
    static void Copy(const Frame& f, int32_t* l, int32_t* r) {
        std::copy(f[0], f[0] + visual::kBands, l);
        std::copy(f[1], f[1] + visual::kBands, r);
    }
    Frame wave_[kFrames];
    Frame spec_[kFrames];
};

// What the program's display reads: the library's data of what is heard.
using Clock = std::chrono::steady_clock;
double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// What the program's display reads: the library's data of what is heard,
// with the time the calls took.
class EngineData : public visual::VisualDataSource {
  public:
    double fetchUs = 0;
    void GetWave(int32_t* l, int32_t* r) override {
        const auto t = Clock::now();
        vbmp3_getWave(l, r);
        fetchUs += Us(t, Clock::now());
    }
    void GetSpectrum(int32_t* l, int32_t* r) override {
        const auto t = Clock::now();
        vbmp3_getSpectrum(l, r);
        fetchUs += Us(t, Clock::now());
    }
};

// The whole tick: the data fetched, the drawing with the picture's repaint
// and flush (the canvas repaints in the tick), then a pass of the event loop.
void WholeTicks(const visual::VisualImages& images) {
    char tmpl[] = "/tmp/vis_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    quorvex::testing::WriteAlsaTestConfig(dir);
    const std::string wav = dir + "/m.wav", mp3 = dir + "/m.mp3";
    quorvex::bench::WriteMusicWave(wav, 30);
    if (std::system(("lame --quiet -b 192 '" + wav + "' '" + mp3 + "'").c_str()) != 0) return;
    setenv("QUORVEX_ALSA_DEVICE", "qtest_paced", 1);
    vbmp3_init();
    InputInfo info;
    if (!vbmp3_open(mp3.c_str(), &info) || !vbmp3_play()) {
        std::printf("whole tick: no playback\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    platform::Canvas picture(visual::kPictureWidth, visual::kPictureHeight);
    visual::Visualization::PreparePicture(picture);
    platform::RandomSource random(1);
    EngineData data;
    visual::Visualization vis(picture, data, random, images);
    vis.InitVisualization();
    QWidget window;
    window.resize(275, 116);
    auto* canvas = new platform::CanvasWidget(picture, &window);
    canvas->move(24, 43);
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::printf("\nwhole tick (%s): libvbmp3 playing into the paced test PCM, the picture in a shown window,\n"
                "40 ms apart as at the fastest interval; us per tick, median of 100\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-8s %10s %12s %10s %10s\n", "ViewType", "fetch", "draw+paint", "events", "whole");
    for (int mode : {0, 10, 30, 34, 40, 50}) {
        std::vector<double> fetch, draw, events, whole;
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            data.fetchUs = 0;
            const auto t0 = Clock::now();
            vis.Tick({mode, 1, 3});
            const auto t1 = Clock::now();
            QCoreApplication::processEvents();
            const auto t2 = Clock::now();
            fetch.push_back(data.fetchUs);
            draw.push_back(Us(t0, t1) - data.fetchUs);
            events.push_back(Us(t1, t2));
            whole.push_back(Us(t0, t2));
        }
        for (auto* v : {&fetch, &draw, &events, &whole}) std::sort(v->begin(), v->end());
        std::printf("%-8d %10.1f %12.1f %10.1f %10.1f\n", mode, fetch[50], draw[50], events[50], whole[50]);
    }
    std::printf("frames put straight into the backing store: %d\n", canvas->DirectFrames());
    vbmp3_stop();
    vbmp3_free();
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.2;
    platform::Canvas picture(visual::kPictureWidth, visual::kPictureHeight);
    visual::Visualization::PreparePicture(picture);
    platform::RandomSource random(1);
    SignalData data;
    const visual::VisualImages images = visual::LoadVisualImages();
    visual::Visualization vis(picture, data, random, images);
    vis.InitVisualization();
    std::printf("%-8s %12s %10s\n", "ViewType", "ticks/s", "us/tick");
    double worst = 0;
    for (int group = 0; group <= 5; ++group) {
        for (int variant = 0; variant < 10; ++variant) {
            const int counts[] = {7, 6, 5, 5, 3, 4};
            if (variant >= counts[group]) break;
            const int mode = group * 10 + variant;
            const auto start = Clock::now();
            long ticks = 0;
            double elapsed = 0;
            do {
                for (int i = 0; i < 50; ++i, ++ticks) {
                    data.tick = static_cast<int>(ticks);
                    vis.Tick({mode, 1, 3});
                }
                elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            } while (elapsed < seconds);
            const double us = elapsed * 1e6 / ticks;
            worst = std::max(worst, us);
            std::printf("%-8d %12.0f %10.1f\n", mode, ticks / elapsed, us);
        }
    }
    std::printf("worst %.1f us per tick, drawing only (budget 40000 us)\n", worst);
    WholeTicks(images);
    return 0;
}
