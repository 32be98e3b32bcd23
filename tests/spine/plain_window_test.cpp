// The plain main window: labels as the player's view, file drops carrying
// a URI list, and the close box handing over to the shut-down.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "mainwindow/plain_main_window.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

TEST(PlainMainWindow, DropsGiveLocalPathsAndCloseRunsTheShutDown) {
    TestApp();
    mainwindow::PlainMainWindow w;
    QStringList dropped;
    int closes = 0;
    QObject::connect(&w, &mainwindow::PlainMainWindow::filesDropped,
                     [&](const QStringList& p) { dropped = p; });
    QObject::connect(&w, &mainwindow::PlainMainWindow::closeRequested, [&] { ++closes; });
    w.show();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/music/a b.mp3"), QUrl("https://example.org/x.mp3"),
                  QUrl::fromLocalFile("/music/c.mid")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_EQ(dropped, QStringList({"/music/a b.mp3", "/music/c.mid"}));

    QCloseEvent close;
    QCoreApplication::sendEvent(&w, &close);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(close.isAccepted());

    w.setMainLabel(6, "PLAY");
    w.setMainLabel(9, "ignored");
    EXPECT_EQ(w.mainLabel(6), "PLAY");
    EXPECT_EQ(w.mainLabel(8), "SINGLE");
    EXPECT_TRUE(w.mainLabel(9).isEmpty());
}

}  // namespace
}  // namespace quorvex::testing
