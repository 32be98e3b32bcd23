// Shows the converter window idle, ready for a GOGO.DLL encoding, and in
// the middle of one (a generated 60 s WAVE through the real libgogo), and
// saves OUT_DIR/convert_<state>.png.
// Usage: quorvex_convert_preview OUT_DIR   (libvbmp3.so and libgogo.so
// beside the binary)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "convert/converter.h"
#include "convert/form_conv.h"
#include "platform/gogo_encoder.h"
#include "platform/mci_media_control.h"
#include "platform/vbmp3_decoder.h"
#include "tools/screenshots/preview_shots.h"

using namespace quorvex;

namespace {

// The open dialog answers the generated WAVE.
class AnsweringShell : public platform::Shell {
  public:
    QString answer;
    void messageBox(const QString& text, const QString&, platform::MessageIcon) override {
        std::printf("message: %s\n", qPrintable(text));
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

bool WriteTone(const QString& path, int seconds) {
    const int rate = 44100;
    QByteArray data;
    for (int i = 0; i < rate * seconds; ++i) {
        const auto v = static_cast<int16_t>(std::lround(9000 * std::sin(2 * M_PI * 440.0 * i / rate)));
        for (int c = 0; c < 2; ++c) data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    auto le = [](QByteArray& b, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.append(char((v >> (8 * k)) & 0xFF));
    };
    QByteArray h("RIFF");
    le(h, 36 + data.size(), 4);
    h.append("WAVEfmt ");
    for (auto [v, n] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2},
                        {16u, 2}})
        le(h, v, n);
    h.append("data");
    le(h, data.size(), 4);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h + data) == h.size() + data.size();
}

using quorvex::shots::Save;
using quorvex::shots::Settle;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_convert_preview OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString bin = QCoreApplication::applicationDirPath();
    auto decoder = platform::Vbmp3Decoder::Load(bin + "/libvbmp3.so");
    auto gogo = platform::GogoEncoder::Load(bin + "/libgogo.so");
    if (!decoder || !gogo) {
        std::fprintf(stderr, "libvbmp3.so or libgogo.so missing in %s\n", qPrintable(bin));
        return 1;
    }
    decoder->init();
    QTemporaryDir tmp;
    const QString wav = tmp.path() + QString::fromUtf8("/夜明けのテスト曲.wav");
    if (!WriteTone(wav, 60)) return 1;

    platform::MciMediaControl mci;
    player::NullMainView view;
    settings::Options options;
    player::Player player(*decoder, mci, view, options);
    AnsweringShell shell;
    shell.answer = wav;
    convert::Converter converter(player, shell);
    converter.setEncoder(gogo.get());
    convert::FormConv form(converter);
    form.show();
    bool ok = Save(form, out + "/convert_idle.png");

    form.DecOption(convert::kDecOptionGogo)->click();
    form.Command(2)->click();
    converter.ClickCombo3(3);
    converter.ClickCombo5(3);
    ok = Save(form, out + "/convert_gogo_ready.png") && ok;

    // Mid-way: the shot, then the cancel click.
    int frames = 0;
    bool shot = false;
    player.hooks().player.LetEventsRun = [&] {
        QCoreApplication::processEvents();
        if (++frames == 400 && !shot) {
            shot = true;
            ok = Save(form, out + "/convert_encoding.png") && ok;
            form.Command(4)->click();
        }
    };
    form.Command(4)->click();
    ok = shot && ok;
    ok = Save(form, out + "/convert_cancelled.png") && ok;
    decoder->free();
    return ok ? 0 : 1;
}
