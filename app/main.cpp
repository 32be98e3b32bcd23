#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Quorvex");
    window.resize(275, 116);
    window.show();
    return app.exec();
}
