// The program side of the lyrics: a lyrics file's bytes as the untimed text
// of the window, and the same bytes as a lines record (1040 bytes, cut or
// zero-padded) drawn by every window line count and by the panel.
#include <QGuiApplication>
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "lyrics/lyrics_display.h"
#include "lyrics/lyrics_sources.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_lyrics_text";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = lyrics::UntimedFileText(bytes);
    if (text.contains(QChar(0))) fuzz::Fail("untimed text holds a NUL");
    if (text.startsWith(' ') || text.endsWith(' ')) fuzz::Fail("untimed text not trimmed");

    LyricsLines record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    static lyrics::LyricsPainter painter;
    static QImage image(QSize(120, 60), QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(size > 0 ? 6 + data[0] % 40 : 12);
    for (int lines : {0, 1, 3, 5, 2}) {
        const auto items = lyrics::WindowDrawList(record, lines, (size & 1) != 0, 0xffffffff,
                                                  0xffff0000, image.size());
        for (const lyrics::TextItem& i : items) {
            if (!image.rect().contains(i.rect) && !i.rect.isEmpty())
                fuzz::Fail("a row lies outside the picture");
        }
        image.fill(Qt::transparent);
        painter.Paint(image, font, items);
    }
    image.fill(Qt::transparent);
    painter.Paint(image, font,
                  lyrics::PanelDrawList(record, false, 0xff000000, 0xffffffff, image.size()));
    return 0;
}

// fontconfig keeps its caches until exit by design; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
