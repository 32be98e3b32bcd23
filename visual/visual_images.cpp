#include "visual/visual_images.h"

#include <QFile>

#include "visual/log.h"

static void InitVisualResources() { Q_INIT_RESOURCE(visual_images); }

namespace quorvex::visual {

namespace {

QImage Load(const char* name, int width, int height) {
    QImage img(QStringLiteral(":/visual/images/") + QLatin1String(name));
    if (img.isNull() || img.width() != width || img.height() != height) {
        qCWarning(lcVisual, "built-in image %s missing or not %dx%d: drawn black", name, width,
                  height);
        img = QImage(width, height, QImage::Format_RGB32);
        img.fill(Qt::black);
        return img;
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

VisualImages LoadVisualImages() {
    InitVisualResources();
    VisualImages images;
    images.Picture2 = Load("picture2.png", 100, 30);
    images.Picture3 = Load("picture3.png", 50, 10);
    images.Picture4 = Load("picture4.png", 120, 48);
    images.Picture7 = Load("picture7.png", 1, 30);
    images.Picture9 = Load("picture9.png", 20, 200);
    images.Picture12 = Load("picture12.png", 50, 10);
    return images;
}

}  // namespace quorvex::visual
