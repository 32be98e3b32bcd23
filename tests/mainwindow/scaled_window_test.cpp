// The skinned window on an X screen at twice the pixel ratio
// (QT_SCALE_FACTOR=2 on a private Xvfb, no window manager): what the screen
// shows is the window drawn at 1x with every pixel made a 2x2 square -
// bitmaps, visualization and outline alike - while the label text is drawn
// at the screen's resolution in the same place; real pointer events at
// device pixels (xdotool) reach the control under them and drive the
// gestures in skin pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <array>
#include <functional>
#include <vector>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes.h"
#include "../support/qt_printers.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/canvas_widget.h"

namespace quorvex::mainwindow {
namespace {

using testing::FakeHost;
using testing::FakePlayer;
using testing::ProgramFolderFixture;

constexpr QRgb kBackdrop = 0xffff00ff;  // a colour the skins do not use
constexpr int kScale = 2;

// Runs the event loop until done() holds or ms pass.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Real pointer input at device pixels of the screen.
void Pointer(const QStringList& args) {
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}
QStringList At(QPoint device) {
    return {"mousemove", QString::number(device.x()), QString::number(device.y())};
}

// A region file of rectangles (left, top, right, bottom; right and bottom
// exclusive).
void WriteRegion(const QString& path, const std::vector<std::array<qint32, 4>>& rects) {
    QByteArray bytes;
    auto word = [&bytes](qint32 v) {
        for (int k = 0; k < 4; ++k) bytes += char((quint32(v) >> (8 * k)) & 0xff);
    };
    word(32);
    word(1);
    word(static_cast<qint32>(rects.size()));
    word(static_cast<qint32>(16 * rects.size()));
    for (qint32 v : {0, 0, 320, 128}) word(v);
    for (const auto& r : rects)
        for (qint32 v : r) word(v);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ScaledWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), kScale);
        home.WriteIni();
        const QString skins = QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin/default");
        QDir().mkpath(home.Path("skin/default"));
        for (const QString& f : QDir(skins).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(skins + "/" + f, home.Path("skin/default/" + f)));
        // An outline with cut corners and a notch, so that the shape shows.
        WriteRegion(home.Path("skin/default/default.rgn"),
                    {{6, 0, 314, 6}, {0, 6, 150, 122}, {170, 6, 320, 122}, {6, 122, 314, 128},
                     {150, 20, 170, 122}});
        backdrop.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, QColor::fromRgb(kBackdrop));
        backdrop.setPalette(pal);
        backdrop.setGeometry(0, 0, 400, 220);
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        window = std::make_unique<SkinnedMainWindow>(player, host);
        window->LoadSkin(home.Path("skin/default/default.tsk"));
        ASSERT_FALSE(window->mask().isEmpty());
        window->move(40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 9; ++i) window->Panel().SetLabel(i, QString());
        QTest::qWait(200);
        player.log.clear();
    }
    void TearDown() override { Pointer({"mouseup", "1"}); }

    // The window as the screen shows it, in device pixels, with a margin
    // of backdrop around it.
    QImage Screen() {
        QTest::qWait(300);
        const QRect r = window->geometry().adjusted(-4, -4, 4, 4);
        return window->screen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The same area drawn at 1x: the window's own picture inside its
    // outline, the backdrop outside.
    QImage OneTimes() {
        QImage drawn(window->size(), QImage::Format_RGB32);
        window->render(&drawn);
        QImage out(window->size() + QSize(8, 8), QImage::Format_RGB32);
        out.fill(kBackdrop);
        const QRegion mask = window->mask();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (mask.contains(QPoint(x, y))) out.setPixel(x + 4, y + 4, drawn.pixel(x, y));
        return out;
    }
    // The first device pixel of a window pixel's square (Qt hands widgets
    // whole window pixels, rounded: the square's right and lower halves
    // count as the next pixel).
    QPoint Device(QPoint windowPixel) const { return window->mapToGlobal(windowPixel) * kScale; }
    QPoint Centre(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    ProgramFolderFixture home;
    QWidget backdrop{nullptr, Qt::FramelessWindowHint};
    FakePlayer player;
    FakeHost host;
    std::unique_ptr<SkinnedMainWindow> window;
};

// Counts the device pixels that differ from the 1x picture scaled by whole
// squares, and the box holding them.
struct Difference {
    int pixels = 0;
    QRect box;
};
Difference CompareSquares(const QImage& device, const QImage& oneTimes) {
    Difference d;
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x)
            if (device.pixel(x, y) != oneTimes.pixel(x / kScale, y / kScale)) {
                ++d.pixels;
                d.box |= QRect(x, y, 1, 1);
            }
    return d;
}
// The box of the pixels where two pictures of one size differ.
QRect Changed(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ScaledWindowTest, ScreenShowsTheOneTimesPictureInWholeSquares) {
    // A one-pixel checker in the visualization, a part-filled seek bar and
    // a button held down: every skin pixel must stay a sharp 2x2 square.
    platform::Canvas& canvas = window->Picture1Canvas();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 85; ++x)
            canvas.SetPixelV(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 90));
    canvas.Refresh();
    player.trackLen = 100;
    window->ShowTime(37);
    window->Panel().SetLabel(2, QString());  // text is the next case's
    window->cmdPicture(1)->SetDown(true);
    const QImage screen = Screen();
    const QImage oneTimes = OneTimes();
    ASSERT_EQ(screen.size(), oneTimes.size() * kScale);
    const Difference d = CompareSquares(screen, oneTimes);
    EXPECT_EQ(d.pixels, 0) << "in " << d.box.x() << "," << d.box.y() << " " << d.box.width()
                           << "x" << d.box.height();
    // The outline is the skin's, in whole squares: the cut corner and the
    // notch show the backdrop, their edges fall between skin pixels.
    const QPoint origin(4 * kScale, 4 * kScale);
    for (QPoint skin : {QPoint(0, 0), QPoint(5, 5), QPoint(150, 10), QPoint(169, 19)}) {
        for (QPoint sub : {QPoint(0, 0), QPoint(kScale - 1, kScale - 1)})
            EXPECT_EQ(screen.pixel(origin + skin * kScale + sub), kBackdrop)
                << skin.x() << "," << skin.y();
    }
    for (QPoint skin : {QPoint(6, 0), QPoint(0, 6), QPoint(149, 10), QPoint(170, 19),
                        QPoint(150, 20)}) {
        for (QPoint sub : {QPoint(0, 0), QPoint(kScale - 1, kScale - 1)})
            EXPECT_NE(screen.pixel(origin + skin * kScale + sub), kBackdrop)
                << skin.x() << "," << skin.y();
    }
}

TEST_F(ScaledWindowTest, LabelTextKeepsItsPlaceAtTheScreensResolution) {
    const QImage screenBlank = Screen();
    const QImage blank = OneTimes();
    window->Panel().SetLabel(2, "01:23");
    const QImage screenText = Screen();
    const QImage text = OneTimes();
    const QRect ink = Changed(text, blank);
    const QRect deviceInk = Changed(screenText, screenBlank);
    ASSERT_FALSE(ink.isEmpty());
    ASSERT_FALSE(deviceInk.isEmpty());
    // The same box, to a skin pixel.
    const QRect scaled(ink.topLeft() * kScale, ink.size() * kScale);
    EXPECT_LE(std::abs(deviceInk.left() - scaled.left()), kScale + 1);
    EXPECT_LE(std::abs(deviceInk.top() - scaled.top()), kScale + 1);
    EXPECT_LE(std::abs(deviceInk.right() - scaled.right()), kScale + 1);
    EXPECT_LE(std::abs(deviceInk.bottom() - scaled.bottom()), kScale + 1);
    // Drawn at the device's pixels, not blown up from a 1x drawing.
    EXPECT_GT(CompareSquares(screenText, text).pixels, 20);
}

TEST_F(ScaledWindowTest, DevicePixelsReachTheControlUnderThem) {
    struct Case {
        const char* what;
        QPoint at;  // window pixels
        QStringList log;
    };
    const QPoint seek = window->Picture6()->mapTo(window.get(), QPoint(60, 2));
    const Case cases[] = {
        {"play", Centre(window->cmdPicture(0)), {"TrackFromList=1", "PlayTrack"}},
        {"next", Centre(window->cmdPicture(3)), {"TrackFromList=1", "NextTrack"}},
        {"previous", Centre(window->cmdPicture(2)), {"TrackFromList=2", "PreviousTrack"}},
        {"seek bar", seek,
         {QString("Seek 60/%1").arg(window->Picture6()->width())}},
    };
    for (const Case& c : cases) {
        player.log.clear();
        Pointer(At(Device(c.at)) << "click" << "1");
        EXPECT_TRUE(WaitFor([&] { return player.log.size() >= c.log.size(); })) << c.what;
        EXPECT_EQ(player.log, c.log) << c.what;
    }
    // A window button: the playlist window shows.
    QWidget* list = host.AddWindow(SecondaryWindow::List, "list");
    Pointer(At(Device(Centre(window->taskPicture(0)))) << "click" << "1");
    EXPECT_TRUE(WaitFor([&] { return list->isVisible(); }));
}

TEST_F(ScaledWindowTest, GesturesMeasureSkinPixels) {
    // The control panel: 10 skin pixels right and 3 down (20 and 6 device
    // pixels) is a skip to the next track.
    host.checked[OptionControl::Check7] = true;
    window->ApplyPanelMode(true);
    ASSERT_TRUE(window->Picture5()->isVisible());
    QTest::qWait(100);
    player.playState = 1;
    const QPoint from = window->Picture5()->mapTo(window.get(), QPoint(10, 8));
    Pointer(At(Device(from)) << "mousedown" << "1");
    Pointer(At(Device(from) + QPoint(20, 6)) << "mouseup" << "1");
    EXPECT_TRUE(WaitFor([&] { return player.log.contains("NextTrack"); }));
    EXPECT_EQ(player.log, QStringList({"TrackFromList=1", "NextTrack"}));

    // The background: the window follows the pointer, 60 x 40 device
    // pixels are 30 x 20 window pixels.
    QPoint background(-1, -1);
    for (int y = 2; y < window->height() && background.x() < 0; ++y)
        for (int x = 2; x < window->width(); ++x)
            if (window->mask().contains(QPoint(x, y)) && !window->childAt(x, y)) {
                background = QPoint(x, y);
                break;
            }
    ASSERT_GE(background.x(), 0);
    const QPoint start = window->pos();
    const QPoint press = Device(background);
    Pointer(At(press) << "mousedown" << "1");
    Pointer(At(press + QPoint(30, 20)));
    Pointer(At(press + QPoint(60, 40)) << "mouseup" << "1");
    EXPECT_TRUE(WaitFor([&] { return window->pos() == start + QPoint(30, 20); }))
        << window->pos().x() << "," << window->pos().y();
}

// Sets the X resource Xft.dpi of the display (0: none), which gives Qt
// the screen's ratio (dpi / 96).
void SetScreenDpi(int dpi) {
    const QStringList args =
        dpi > 0 ? QStringList{"-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                              QString("Xft.dpi:\t%1\n").arg(dpi)}
                : QStringList{"-root", "-remove", "RESOURCE_MANAGER"};
    ASSERT_EQ(QProcess::execute("xprop", args), 0);
}

// The real program, started with a SkinScale in its settings file on a
// screen of some resolution: its window's size in device pixels says the
// scale it drew at.
TEST(ScaledProgramTest, WholeScalesFromTheSettingOrTheScreen) {
    const QString bin = QStringLiteral(QUORVEX_TEST_BIN_DIR);
    struct Case {
        int setting;
        int screenDpi;            // Xft.dpi, 0 for none
        const char* environment;  // QT_SCALE_FACTOR of the user, or none
        QSize device;
    } cases[] = {
        {0, 0, nullptr, {320, 128}},  // the screen's own ratio, 1 here
        {2, 0, nullptr, {640, 256}},
        {3, 0, nullptr, {960, 384}},
        {7, 0, nullptr, {320, 128}},   // not a scale: the screen's
        {2, 0, "1", {320, 128}},       // the user's environment wins
        {0, 192, nullptr, {640, 256}},  // Qt's ratio 2
        {0, 240, nullptr, {640, 256}},  // 2.5 taken down to 2
        {0, 336, nullptr, {960, 384}},  // 3.5 taken down to 3
        {0, 144, nullptr, {480, 192}},  // under 2: Qt's 1.5
        {1, 192, nullptr, {320, 128}},  // the setting over the screen
        {3, 144, nullptr, {960, 384}},
    };
    for (const Case& c : cases) {
        SetScreenDpi(c.screenDpi);
        QTemporaryDir home, runtime;
        ASSERT_TRUE(QFile::link(bin + "/libvbmp3.so", home.path() + "/libvbmp3.so"));
        ASSERT_TRUE(QFile::link(bin + "/skin", home.path() + "/skin"));
        QFile ini(home.path() + "/Quorvex.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\nSkinName=" + home.path().toUtf8() + "/skin/default/default.tsk\n" +
                  "[Option]\nSkinScale=" + QByteArray::number(c.setting) + "\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_SCALE_FACTOR");
        if (c.environment) env.insert("QT_SCALE_FACTOR", c.environment);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QUORVEX_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(bin + "/quorvex", {});
        ASSERT_TRUE(program.waitForStarted(10000));
        const QString pid = QString::number(program.processId());
        // The main window: the visible one of the process named "Quorvex",
        // waited for up to ten seconds.
        const QString list =
            QStringLiteral(
                "for i in $(seq 100); do "
                "for w in $(xdotool search --onlyvisible --pid %1); do "
                "[ \"$(xdotool getwindowname $w)\" = Quorvex ] && "
                "xdotool getwindowgeometry $w && exit 0; done; sleep 0.1; done; exit 1")
                .arg(pid);
        QProcess find;
        find.start("sh", {"-c", list});
        const bool found = find.waitForFinished(15000) && find.exitCode() == 0;
        const QString geometry = QString::fromUtf8(find.readAllStandardOutput());
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(10000));
        ASSERT_TRUE(found) << "no window, setting " << c.setting;
        EXPECT_TRUE(geometry.contains(QString("Geometry: %1x%2")
                                          .arg(c.device.width())
                                          .arg(c.device.height())))
            << "setting " << c.setting << ", dpi " << c.screenDpi << ": "
            << geometry.toStdString();
    }
    SetScreenDpi(0);
}

// A private X server for the process: Xvfb picks a free display and
// writes its number to a pipe (-displayfd).
class XServer {
  public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid_ < 0 || number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace
}  // namespace quorvex::mainwindow

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (test discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    quorvex::mainwindow::XServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
