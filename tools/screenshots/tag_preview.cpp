// Shows the tag editor over the real decoder library (libvbmp3.so beside
// this program) with files made here: an MP3 with a Japanese ID3 tag in
// the ID3 view, the same file converted to RMP in the SI view, and the
// empty state; saves OUT_DIR/tag_<view>.png. Then the MP3 with a cover
// picture in its tag, under the palette of each bundled skin (as the
// program takes it from the skin in use): OUT_DIR/tag_art_<skin>.png.
// Usage: quorvex_tag_preview OUT_DIR
#include <QApplication>
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>

#include "mainwindow/skin.h"
#include "mainwindow/skin_palette.h"
#include "platform/vbmp3_decoder.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "tags/form_tag.h"
#include "tools/screenshots/preview_shots.h"

using namespace quorvex;

namespace {

using quorvex::shots::Save;
using quorvex::shots::Settle;

// 200 silent MPEG-1 layer-3 frames, 128 kbit/s, 44.1 kHz, joint stereo
// (all-zero side information decodes to silence).
QByteArray SilentMp3() {
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray out;
    for (int i = 0; i < 200; ++i) out += frame;
    return out;
}

// A 4:3 cover: a dawn sky with a sun over dark hills.
QByteArray CoverJpeg() {
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(40, 60, 140));
    sky.setColorAt(0.7, QColor(250, 170, 90));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPoint(200, 170), 45, 45);
    p.setBrush(QColor(30, 40, 50));
    p.drawRect(0, 185, 320, 55);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_tag_preview OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QString why;
    auto decoder = platform::Vbmp3Decoder::Load(
        QCoreApplication::applicationDirPath() + "/libvbmp3.so", &why);
    if (!decoder) {
        std::fprintf(stderr, "quorvex_tag_preview: %s\n", qPrintable(why));
        return 1;
    }
    decoder->init();
    QTemporaryDir tmp;
    const QString mp3 = tmp.filePath(QString::fromUtf8("夜明けのテスト曲.mp3"));
    const QString rmp = tmp.filePath(QString::fromUtf8("夜明けのテスト曲.rmp"));
    {
        QFile f(mp3);
        f.open(QIODevice::WriteOnly);
        f.write(SilentMp3());
    }
    TagInfo tag{};
    WriteField(tag.title, sizeof tag.title, QString::fromUtf8("夜明けのテスト曲"));
    WriteField(tag.artist, sizeof tag.artist, QString::fromUtf8("Quorvex アンサンブル"));
    WriteField(tag.album, sizeof tag.album, QString::fromUtf8("はじまり"));
    WriteField(tag.year, sizeof tag.year, "2024");
    WriteField(tag.comment, sizeof tag.comment, QString::fromUtf8("ｻﾝﾌﾟﾙの曲です"));
    tag.genre = 8;
    decoder->setTagInfo(mp3, &tag, 1, 1);
    QFile::copy(mp3, rmp);
    decoder->changeRmp(rmp);
    auto si = std::make_unique<SiInfo>();
    *si = {};
    decoder->getListInfoExVB(rmp, si.get());
    WriteField(si->field[6], 512, QString::fromUtf8("(C) 2024 Quorvex"));
    WriteField(si->field[7], 512, QString::fromUtf8("作成者の名前"));
    WriteField(si->field[9], 512, "Quorvex with VBMP3");
    WriteField(si->field[10], 512, QString::fromUtf8("朝, テスト"));
    decoder->setListInfoExVB(rmp, si.get());

    player::PlayerState state;
    std::map<int, QString> labels{{4, "128"}, {5, "44.1"}};
    tags::TagEditorPort port;
    port.state = &state;
    port.decoder = decoder.get();
    port.RenameAllowed = [] { return true; };
    port.StandardFormat = [] { return QStringLiteral("(*N) *T"); };
    port.MainLabel = [&labels](int i) { return labels[i]; };
    bool closing = false;
    tags::FormTag window(port, closing);
    QStringList genres;
    for (int n = 0; n < 256; ++n) {
        char name[128] = {};
        decoder->getGenre(n, name, sizeof name);
        genres << CutAtNul(ReadField(name, sizeof name));
    }
    window.SetGenres(genres);
    window.show();

    bool ok = Save(window, out + "/tag_empty.png");
    InputInfo info{};
    state.CurrentFile = mp3;
    state.FileType = static_cast<int16_t>(decoder->open(mp3, &info) ? 103 : 0);
    window.Refresh();
    ok = Save(window, out + "/tag_id3.png") && ok;
    decoder->close();
    state.CurrentFile = rmp;
    state.FileType = static_cast<int16_t>(decoder->open(rmp, &info) ? 104 : 0);
    window.Refresh();
    ok = Save(window, out + "/tag_si.png") && ok;
    decoder->close();

    const QByteArray cover = CoverJpeg();
    decoder->setPicture(mp3, cover.constData(), static_cast<int32_t>(cover.size()));
    for (const char* skin : {"default", "slate"}) {
        const QString folder = QCoreApplication::applicationDirPath() + "/skin/" + skin + "/";
        const mainwindow::SkinLayout layout =
            mainwindow::ReadSkinFile(folder + QString::fromLatin1(skin) + ".tsk");
        const QColor average = mainwindow::AverageColour(QImage(folder + "main_back.bmp"));
        QApplication::setPalette(mainwindow::SkinPalette(
            average.isValid() ? average : layout.background, layout.labels[0].colour));
        state.CurrentFile = mp3;
        state.FileType = static_cast<int16_t>(decoder->open(mp3, &info) ? 103 : 0);
        window.Refresh();
        ok = Save(window, out + "/tag_art_" + skin + ".png") && ok;
        decoder->close();
    }
    decoder->free();
    return ok ? 0 : 1;
}
