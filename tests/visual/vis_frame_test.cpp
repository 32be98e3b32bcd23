// The vis_frame tool: commands in, a plain PPM out.
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "vis_test_support.h"

namespace quorvex::visual::testing {
namespace {

struct ToolRun {
    int status;
    QString out, err;
};

ToolRun VisFrame(const QString& script) {
    EnsureGuiApp();
    QProcess p;
    // The program folder; tests live in <build>/tests beside <build>/bin.
    QString bin = qEnvironmentVariable("QUORVEX_BIN_DIR");
    if (bin.isEmpty()) bin = QCoreApplication::applicationDirPath() + "/../bin";
    p.start(bin + "/vis_frame", {});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString Numbers(int count, int value) {
    QStringList v;
    for (int i = 0; i < count; ++i) v << QString::number(value);
    return v.join(' ');
}

// Pixel (x, y) of a P3 picture as "r g b".
QString PpmPixel(const QString& ppm, int x, int y) {
    const QStringList t = ppm.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    const int at = 4 + 3 * (y * 85 + x);
    return t.mid(at, 3).join(' ');
}

TEST(VisFrame, RendersTicksAsPlainPpm) {
    const ToolRun r =
        VisFrame("# silent two-trace scope\nstate 1\nwave " + Numbers(512, 0) + "\ntick 0\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("P3\n85 30\n255\n"));
    EXPECT_EQ(r.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size(), 4 + 85 * 30 * 3);
    EXPECT_EQ(PpmPixel(r.out, 25, 0), "191 197 217");
    EXPECT_EQ(PpmPixel(r.out, 60, 27), "191 197 217");
    EXPECT_EQ(PpmPixel(r.out, 25, 28), "0 0 0");
    // Scripted random numbers feed InitVisualization before the first tick:
    // sparkles need the rest; the spectrum and clear commands work too.
    const ToolRun s = VisFrame("rand " + Numbers(36, 0) + " 0.5 0.5 0\nstate 1\nwave " +
                               Numbers(512, 20) + "\ntick 20\n");
    ASSERT_EQ(s.status, 0) << s.err.toStdString();
    EXPECT_NE(PpmPixel(s.out, 42, 14), "0 0 0");  // the core of a sparkle at (38, 10)
    EXPECT_EQ(PpmPixel(s.out, 38, 10), "0 0 0");
    const ToolRun c = VisFrame("spectrum " + Numbers(512, 40) + "\ntick 30\nclear\n");
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(PpmPixel(c.out, 0, 29), "0 0 0");
}

TEST(VisFrame, ReportsBadLines) {
    const char* const bad[] = {"tick\n",    "wave 1 2 3\n", "rand 1.5\n",
                               "dance 3\n", "speed x\n",    "wave " /* + 511 numbers below */};
    for (const char* line : bad) {
        QString script = QString::fromLatin1(line);
        if (script == "wave ") script += Numbers(511, 0) + " 99999999999\n";
        const ToolRun r = VisFrame("state 1\n" + script);
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_TRUE(r.err.contains("line 2")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

}  // namespace
}  // namespace quorvex::visual::testing
