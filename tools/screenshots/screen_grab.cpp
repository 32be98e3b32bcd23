// Saves a rectangle of the X screen as PNG, for the screenshot script:
//   quorvex_screen_grab X Y WIDTH HEIGHT OUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: quorvex_screen_grab X Y WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, w, h);
    const bool ok = shot.save(QString::fromLocal8Bit(argv[5]), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", argv[5]);
    return ok ? 0 : 1;
}
