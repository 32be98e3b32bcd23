// vis_frame: renders the 85 x 30 visualization display from given data.
// Reads commands from standard input, one per line:
//   state S          PlayState for the following ticks
//   speed V          HScroll5 value (0..3)
//   rand r1 r2 ...   numbers in [0, 1) the generator returns in order;
//                    after them it falls back to a fixed seed
//   wave l0..l255 r0..r255       wave data (512 integers)
//   spectrum l0..l255 r0..r255   spectrum data (512 integers)
//   tick MODE        one Timer2 tick of ViewType MODE with the last data
//   clear            clears the picture
// Blank lines and lines starting with '#' are skipped. InitVisualization
// runs just before the first tick. At the end the picture is written to
// standard output as a plain PPM (P3, 85 x 30). A bad line is reported on
// standard error with its number and ends the run with status 1.
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/canvas.h"
#include "platform/random_source.h"
#include "visual/visualization.h"

namespace {

using quorvex::visual::kBands;

class FixedData : public quorvex::visual::VisualDataSource {
  public:
    std::array<int32_t, 2 * kBands> wave{};
    std::array<int32_t, 2 * kBands> spectrum{};
    void GetWave(int32_t* left, int32_t* right) override { Copy(wave, left, right); }
    void GetSpectrum(int32_t* left, int32_t* right) override { Copy(spectrum, left, right); }

  private:
    static void Copy(const std::array<int32_t, 2 * kBands>& from, int32_t* l, int32_t* r) {
        for (int i = 0; i < kBands; ++i) {
            l[i] = from[i];
            r[i] = from[kBands + i];
        }
    }
};

bool ParseInt(const QString& text, int32_t& out) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int Fail(int line, const std::string& what) {
    std::fprintf(stderr, "vis_frame: line %d: %s\n", line, what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    quorvex::platform::Canvas picture(quorvex::visual::kPictureWidth,
                                      quorvex::visual::kPictureHeight);
    quorvex::visual::Visualization::PreparePicture(picture);
    quorvex::platform::RandomSource random(1);
    FixedData data;
    const quorvex::visual::VisualImages images = quorvex::visual::LoadVisualImages();
    quorvex::visual::Visualization vis(picture, data, random, images);
    quorvex::visual::TickInput input;

    std::string raw;
    int lineNo = 0;
    while (std::getline(std::cin, raw)) {
        ++lineNo;
        const QString line = QString::fromStdString(raw).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString cmd = words.front();
        if (cmd == "state" || cmd == "speed" || cmd == "tick") {
            int32_t value = 0;
            if (words.size() != 2 || !ParseInt(words[1], value)) {
                return Fail(lineNo, cmd.toStdString() + " needs one integer");
            }
            if (cmd == "state") {
                input.playState = value;
            } else if (cmd == "speed") {
                input.speed = value;
            } else {
                input.viewType = value;
                vis.Tick(input);
            }
        } else if (cmd == "rand") {
            std::vector<double> values;
            for (int i = 1; i < words.size(); ++i) {
                bool ok = false;
                const double v = words[i].toDouble(&ok);
                if (!ok || !(v >= 0.0 && v < 1.0)) {
                    return Fail(lineNo, "rand values must be numbers in [0, 1)");
                }
                values.push_back(v);
            }
            random.Script(values);
        } else if (cmd == "wave" || cmd == "spectrum") {
            if (words.size() != 1 + 2 * kBands) {
                return Fail(lineNo, cmd.toStdString() + " needs 512 integers");
            }
            auto& target = cmd == "wave" ? data.wave : data.spectrum;
            for (int i = 0; i < 2 * kBands; ++i) {
                if (!ParseInt(words[i + 1], target[i])) {
                    return Fail(lineNo, "not a 32-bit integer: " + words[i + 1].toStdString());
                }
            }
        } else if (cmd == "clear") {
            if (words.size() != 1) return Fail(lineNo, "clear takes no arguments");
            picture.Clear();
        } else {
            return Fail(lineNo, "unknown command: " + cmd.toStdString());
        }
    }

    QTextStream out(stdout);
    out << "P3\n" << picture.Width() << ' ' << picture.Height() << "\n255\n";
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const QRgb p = picture.Pixel(x, y);
            out << qRed(p) << ' ' << qGreen(p) << ' ' << qBlue(p)
                << (x + 1 < picture.Width() ? ' ' : '\n');
        }
    }
    return 0;
}
