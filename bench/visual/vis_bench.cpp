// Ticks per second of every visualization mode on a generated signal.
//   vis_bench [seconds per mode, default 0.2]
// Prints one line per mode: ViewType, ticks per second, microseconds per
// tick. The display budget is the 40 ms shortest interval; a tick should
// cost far less than a millisecond.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/canvas.h"
#include "platform/random_source.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
            using Clock = std::chrono::steady_clock;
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
    std::printf("worst %.1f us per tick (budget 40000 us)\n", worst);
    return 0;
}
