// Draws the bundled skins: skin/default (shaped outline, dark display,
// control panel) and skin/slate (a light rectangle with a lyrics panel).
// Usage: quorvex_skin_gen OUT_DIR   (OUT_DIR/default, OUT_DIR/slate)
#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>
#include <vector>

#include "skin_painter.h"

using namespace skingen;

namespace {

struct Label {
    QRect r;
    int size;
    QColor c;
};

struct Layout {
    QString name;
    QSize size;
    bool box = false;
    std::vector<Label> labels;  // LabelA..LabelI
    bool lyrics = false;
    QRect lyricsRect;
    int lyricsSize = 0;
    QColor lyrics1, lyrics2, lyricsBack;
    std::vector<QPoint> buttons;  // ButtonA..G
    QSize buttonSize;
    bool roundButtons = false;
    std::vector<QPoint> commands;  // CommandA..G
    QSize commandSize;
    QPoint panel{-1, 0};
    QSize panelSize;
    QPoint display;
    QRect seek, volume;
    QColor seekBack, volumeBack;
    Theme theme;
};

QString ColourList(const QColor& c) {
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString RectList(const QRect& r) {
    return QString("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(text.toUtf8());
    return true;
}

QString SkinFileText(const Layout& l) {
    QString t;
    QTextStream s(&t);
    s << "; Quorvex skin \"" << l.name << "\", drawn by tools/skin_gen\r\n";
    s << "[Main]\r\nVer=4\r\nSize=" << l.size.width() << "," << l.size.height() << "\r\n";
    s << "RGB=" << ColourList(l.theme.bodyBottom) << "\r\nBox=" << (l.box ? 1 : 0) << "\r\n";
    s << "[Label]\r\n";
    for (size_t i = 0; i < l.labels.size(); ++i)
        s << "Label" << QChar('A' + int(i)) << "=" << RectList(l.labels[i].r) << ","
          << l.labels[i].size << "," << ColourList(l.labels[i].c) << "\r\n";
    if (l.lyrics) {
        s << "Lyrics=" << RectList(l.lyricsRect) << "," << l.lyricsSize << ","
          << ColourList(l.lyrics1) << "," << ColourList(l.lyrics2) << "\r\n";
        s << "Lyrics2=" << ColourList(l.lyricsBack) << ",0,0,0,0\r\n";
    }
    s << "[Button]\r\n";
    for (size_t i = 0; i < l.buttons.size(); ++i)
        s << "Button" << QChar('A' + int(i)) << "=" << l.buttons[i].x() << "," << l.buttons[i].y()
          << "\r\n";
    s << "[Command]\r\n";
    for (size_t i = 0; i < l.commands.size(); ++i)
        s << "Command" << QChar('A' + int(i)) << "=" << l.commands[i].x() << ","
          << l.commands[i].y() << "\r\n";
    s << "[Disp]\r\n";
    if (l.panel.x() >= 0) s << "DispA=" << l.panel.x() << "," << l.panel.y() << "\r\n";
    s << "DispB=" << l.display.x() << "," << l.display.y() << "\r\n";
    s << "DispC=" << RectList(l.seek) << "," << ColourList(l.seekBack) << "\r\n";
    s << "DispD=" << RectList(l.volume) << "," << ColourList(l.volumeBack) << "\r\n";
    return t;
}

QPainterPath Outline(const Layout& l) {
    QPainterPath path;
    const QRectF r(0, 0, l.size.width(), l.size.height());
    if (l.box) {
        path.addRect(r);
        return path;
    }
    // Rounded body with a chamfered lower right corner and a raised title tab.
    const double w = r.width(), h = r.height(), rad = 10, cut = 16;
    path.moveTo(rad, 0);
    path.lineTo(w - rad, 0);
    path.arcTo(w - 2 * rad, 0, 2 * rad, 2 * rad, 90, -90);
    path.lineTo(w, h - cut);
    path.lineTo(w - cut, h);
    path.lineTo(rad, h);
    path.arcTo(0, h - 2 * rad, 2 * rad, 2 * rad, 270, -90);
    path.lineTo(0, rad);
    path.arcTo(0, 0, 2 * rad, 2 * rad, 180, -90);
    path.closeSubpath();
    return path;
}

QRegion OutlineRegion(const Layout& l) {
    QImage mask(l.size, QImage::Format_Mono);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawPath(Outline(l));
    p.end();
    return QRegion(QBitmap::fromImage(mask));
}

QImage Background(const Layout& l, const std::vector<QRect>& wells,
                  const std::vector<std::pair<QPoint, QString>>& captions, const QString& logo) {
    const Theme& t = l.theme;
    QImage img = NewImage(l.size.width(), l.size.height(), t.bodyBottom);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient body(0, 0, 0, l.size.height());
    body.setColorAt(0, t.bodyTop);
    body.setColorAt(1, t.bodyBottom);
    p.setPen(QPen(t.edge, 1.5));
    p.setBrush(body);
    const QPainterPath outline = Outline(l);
    p.drawPath(outline.translated(0, 0));
    // A thin highlight along the top edge.
    p.setPen(QPen(QColor(255, 255, 255, 35), 1));
    p.drawLine(QPointF(12, 1.5), QPointF(l.size.width() - 12, 1.5));
    for (const QRect& r : wells) DrawWell(p, r, t, 4);
    DrawCaption(p, QPoint(12, 14), logo, 10, t.accent, true);
    for (const auto& c : captions) DrawCaption(p, c.first, c.second, 8, t.dim);
    return img;
}

QImage SeekFill(const QSize& s, const QColor& a, const QColor& b) {
    QImage img = NewImage(s.width(), s.height());
    QPainter p(&img);
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, s.width(), 1), QColor(255, 255, 255, 90));
    return img;
}

QImage VolumeFill(const QSize& s, const QColor& c) {
    // Horizontal segments, so any number of rows copied looks whole.
    QImage img = NewImage(s.width(), s.height());
    QPainter p(&img);
    for (int y = 0; y < s.height(); y += 3) p.fillRect(QRect(0, y, s.width(), 2), c);
    return img;
}

QImage PanelPicture(const Layout& l, const QImage& back) {
    const Theme& t = l.theme;
    QImage img = back.copy(QRect(l.panel, l.panelSize)).convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, t.buttonTop);
    g.setColorAt(1, t.buttonBottom);
    p.setBrush(g);
    p.setPen(QPen(t.edge, 1));
    p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const int h = img.height();
    DrawGlyph(p, Glyph::Back, QRectF(4, 2, h - 4, h - 4), t.dim);
    DrawGlyph(p, Glyph::Next, QRectF(img.width() - h, 2, h - 4, h - 4), t.dim);
    QFont f("DejaVu Sans");
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(t.glyph);
    p.drawText(QRect(h, 0, img.width() - 2 * h, h), Qt::AlignCenter,
               QString::fromUtf8("クリック:再生/停止　ドラッグ:曲送り"));
    return img;
}

bool WriteSkin(const QString& outDir, const Layout& l, const QImage& back) {
    const QString dir = outDir + "/" + l.name + "/";
    QDir().mkpath(dir);
    bool ok = WriteText(dir + l.name + ".tsk", SkinFileText(l));
    ok = back.save(dir + "main_back.bmp", "BMP") && ok;
    ok = SeekFill(l.seek.size(), l.theme.accent, l.theme.text).save(dir + "main_bar.bmp", "BMP") &&
         ok;
    ok = VolumeFill(l.volume.size(), l.theme.text).save(dir + "main_vol.bmp", "BMP") && ok;
    if (l.panel.x() >= 0) ok = PanelPicture(l, back).save(dir + "main_panel.bmp", "BMP") && ok;
    const char* cmd[] = {"play", "pause", "back", "next", "low", "high", "double"};
    const char* btn[] = {"list", "opt", "tag", "conv", "help", "mini", "close"};
    for (int i = 0; i < 7; ++i) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            const QString suffix = pressed ? "2.bmp" : "1.bmp";
            const QImage underButton = back.copy(QRect(l.buttons[i], l.buttonSize));
            ok = ButtonFace(l.theme, Glyph(i), underButton, pressed, l.roundButtons)
                     .save(dir + "cmd_" + cmd[i] + suffix, "BMP") &&
                 ok;
            const QImage underCommand = back.copy(QRect(l.commands[i], l.commandSize));
            ok = ButtonFace(l.theme, Glyph(7 + i), underCommand, pressed, false)
                     .save(dir + "btn_" + btn[i] + suffix, "BMP") &&
                 ok;
        }
    }
    if (!l.box) {
        QFile f(dir + l.name + ".rgn");
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             f.write(RegionFileBytes(OutlineRegion(l))) > 0 && ok;
    }
    return ok;
}

Layout DefaultSkin() {
    Layout l;
    l.name = "default";
    l.size = QSize(320, 128);
    l.theme = Theme{QColor(52, 58, 74),    QColor(28, 32, 44),   QColor(10, 12, 18),
                    QColor(8, 14, 26),     QColor(70, 90, 120),  QColor(110, 230, 255),
                    QColor(120, 140, 170), QColor(255, 168, 64), QColor(210, 222, 240),
                    QColor(70, 78, 98),    QColor(40, 45, 60),   QColor(24, 28, 38),
                    QColor(34, 40, 54),    QColor(255, 168, 64)};
    const QColor text(110, 230, 255), bright(200, 250, 255), warm(255, 168, 64), dim(120, 170, 200);
    l.labels = {
        {QRect(14, 23, 146, 14), 9, bright},  // title
        {QRect(14, 38, 146, 14), 9, text},    // artist
        {QRect(14, 56, 80, 20), 14, bright},  // time
        {QRect(104, 63, 40, 12), 7, dim},     // length
        {QRect(226, 57, 30, 12), 7, text},    // bit rate, in the box below the display
        {QRect(226, 69, 30, 12), 7, text},    // rate
        {QRect(166, 23, 50, 12), 7, warm},    // status
        {QRect(166, 37, 50, 12), 7, text},    // type
        {QRect(166, 50, 50, 12), 7, dim},     // mode
    };
    l.buttonSize = QSize(30, 20);
    for (int i = 0; i < 7; ++i) l.buttons.push_back(QPoint(10 + 34 * i, 100));
    l.commandSize = QSize(14, 12);
    for (int i = 0; i < 7; ++i) l.commands.push_back(QPoint(204 + 16 * i, 4));
    l.panel = QPoint(10, 100);
    l.panelSize = QSize(234, 20);
    l.display = QPoint(222, 21);
    l.seek = QRect(10, 87, 300, 6);
    l.seekBack = QColor(14, 20, 32);
    l.volume = QRect(311, 21, 4, 60);
    l.volumeBack = QColor(14, 20, 32);
    return l;
}

Layout SlateSkin() {
    Layout l;
    l.name = "slate";
    l.size = QSize(360, 212);
    l.box = true;
    l.theme = Theme{QColor(214, 220, 228), QColor(176, 184, 196), QColor(96, 104, 118),
                    QColor(244, 246, 240), QColor(120, 128, 140), QColor(40, 90, 160),
                    QColor(90, 98, 112),   QColor(200, 70, 40),   QColor(50, 56, 70),
                    QColor(236, 240, 246), QColor(196, 204, 216), QColor(160, 170, 186),
                    QColor(186, 196, 210), QColor(200, 70, 40)};
    const QColor ink(30, 36, 48), blue(40, 90, 160), red(200, 70, 40), grey(90, 98, 112);
    l.labels = {
        {QRect(18, 32, 226, 16), 10, ink},   // title
        {QRect(18, 50, 226, 14), 9, grey},   // artist
        {QRect(18, 70, 92, 24), 17, blue},   // time
        {QRect(120, 70, 44, 12), 8, grey},   // length, after "/"
        {QRect(112, 83, 30, 12), 8, ink},    // bit rate, the line below
        {QRect(176, 83, 32, 12), 8, ink},    // rate
        {QRect(258, 66, 46, 12), 8, red},    // status
        {QRect(306, 66, 42, 12), 8, ink},    // type
        {QRect(258, 81, 86, 12), 8, grey},   // mode
    };
    l.lyrics = true;
    l.lyricsRect = QRect(10, 152, 340, 52);
    l.lyricsSize = 10;
    l.lyrics1 = QColor(50, 60, 80);
    l.lyrics2 = QColor(200, 70, 40);
    l.lyricsBack = QColor(246, 247, 242);
    l.buttonSize = QSize(28, 28);
    l.roundButtons = true;
    for (int i = 0; i < 7; ++i) l.buttons.push_back(QPoint(12 + 34 * i, 118));
    l.commandSize = QSize(16, 16);
    for (int i = 0; i < 7; ++i) l.commands.push_back(QPoint(226 + 18 * i, 4));
    l.display = QPoint(256, 28);
    l.seek = QRect(10, 104, 340, 8);
    l.seekBack = QColor(226, 230, 224);
    l.volume = QRect(345, 28, 5, 32);
    l.volumeBack = QColor(226, 230, 224);
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_skin_gen OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    const Layout d = DefaultSkin();
    ok = WriteSkin(out, d,
                   Background(d,
                              {QRect(8, 19, 210, 62), QRect(220, 19, 89, 34), QRect(220, 55, 89, 26),
                               QRect(309, 19, 8, 64), QRect(8, 85, 304, 10)},
                              {{QPoint(96, 72), "/"},
                               {QPoint(262, 66), "kbps"},
                               {QPoint(262, 78), "kHz"}},
                              "QUORVEX")) &&
         ok;

    const Layout s = SlateSkin();
    ok = WriteSkin(
             out, s,
             Background(s,
                        {QRect(10, 26, 240, 72), QRect(254, 26, 89, 34), QRect(343, 26, 9, 36),
                         QRect(254, 62, 98, 36), QRect(8, 102, 344, 12), QRect(8, 150, 344, 56)},
                        {{QPoint(112, 80), "/"},
                         {QPoint(146, 93), "kbps"},
                         {QPoint(212, 93), "kHz"},
                         {QPoint(258, 140), "Quorvex · slate"}},
                        "Quorvex")) &&
         ok;
    if (!ok) std::fprintf(stderr, "quorvex_skin_gen: could not write every file\n");
    return ok ? 0 : 1;
}
