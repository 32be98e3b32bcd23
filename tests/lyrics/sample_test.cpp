// The bundled sample's lyrics through the real decoder library: in step with
// their generator, timed, with karaoke word timing; and the search over the
// real library for timed and untimed files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "lyrics/lyrics_display.h"
#include "lyrics/lyrics_sources.h"
#include "platform/vbmp3_decoder.h"
#include "tests/fakes/fake_main_view.h"

namespace quorvex::lyrics {
namespace {

const QString kSource = QStringLiteral(QUORVEX_TEST_SOURCE_DIR);

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<platform::Vbmp3Decoder> RealDecoder() {
    QString why;
    auto d = platform::Vbmp3Decoder::Load(QStringLiteral(QUORVEX_TEST_BIN_DIR "/libvbmp3.so"), &why);
    if (d && !d->missingSymbols().isEmpty()) d.reset();
    if (d) d->init();
    return d;
}

TEST(SampleLyrics, GeneratorAndFileAgree) {
    QTemporaryDir dir;
    QProcess py;
    py.start("python3", {kSource + "/tools/make_sample/make_sample.py", "--lyrics-only", dir.path()});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    EXPECT_EQ(ReadAll(dir.path() + "/sample.lrc"), ReadAll(kSource + "/sample/sample.lrc"));
}

TEST(SampleLyrics, KaraokeTimedThroughTheLibrary) {
    const QString lrc = kSource + "/sample/sample.lrc";
    const QString text = QString::fromUtf8(ReadAll(lrc));
    const QRegularExpression wordTags("<\\d\\d:\\d\\d\\.\\d\\d>.*<\\d\\d:\\d\\d\\.\\d\\d>");
    int karaokeLines = 0;
    for (const QString& line : text.split('\n')) karaokeLines += wordTags.match(line).hasMatch();
    EXPECT_GE(karaokeLines, 2);

    auto d = RealDecoder();
    ASSERT_TRUE(d) << "libvbmp3.so";
    InputInfo info{};
    ASSERT_NE(d->open(kSource + "/sample/sample.mp3", &info), 0);
    ASSERT_NE(d->setLyricsFile(lrc), 0);
    EXPECT_NE(d->checkTimeTag(), 0);
    LyricsLines lines{};
    ASSERT_EQ(d->getLyrics2(&lines), 1);
    // At the start the first piece of the first line is already sung.
    EXPECT_EQ(LineText(lines, 5), "夜明けの窓に ひかりがひとつ");
    EXPECT_EQ(LineText(lines, 4), "夜");
    EXPECT_EQ(LineText(lines, 1), "しずかな街を 音がめぐる");
    d->close();
}

TEST(SampleLyrics, SearchOverTheRealLibrary) {
    auto d = RealDecoder();
    ASSERT_TRUE(d) << "libvbmp3.so";
    QTemporaryDir dir;
    const QString track = dir.path() + "/b.c.mp3";
    QFile::copy(kSource + "/sample/sample.mp3", track);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    player::PlayerState state;
    state.CurrentFile = track;
    state.FileType = 3;
    settings::OptionsWindow options;
    options.LyricsDir.setText(dir.path() + "/none/");
    fakes::FakeMainView view;
    view.labels[7] = "MP3";
    QString text2;
    SourceContext c{*d, state, options, view, [&](const QString& t) { text2 = t; }};

    write("b.c.txt", "untimed\nwords");
    FindLyrics(c);
    EXPECT_EQ(state.LyricsPresent, 2);
    EXPECT_EQ(text2, "untimed\r\nwords");
    EXPECT_EQ(view.labels[7], "MP3+W");

    // A timed lrc beats the txt; a binary kra (only NULs) is refused.
    write("b.c.kra", QByteArray(4096, '\0'));
    write("b.c.lrc", "[00:01.00]timed");
    FindLyrics(c);
    EXPECT_EQ(state.LyricsPresent, 1);
    EXPECT_EQ(view.labels[7], "MP3+W");
}

}  // namespace
}  // namespace quorvex::lyrics
