// The tag editor's "音量解析" button over the real decoder library and the
// real player: the shown file's track ReplayGain is measured and written,
// its album values and other tags stay, and the button is there only for a
// file the decoder library plays.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/loudness_dialog.h"
#include "player/player.h"
#include "playlist/playlists.h"
#include "tags/form_tag.h"
#include "tags/tag_port.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"

namespace quorvex::tags {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class LoudnessButton : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        QString why;
        decoder = testing::InitRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        player = std::make_unique<player::Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        window = std::make_unique<FormTag>(MakeTagEditorPort(*player, lists, shell), appClosing);
        QObject::connect(player.get(), &player::Player::tagInfoChanged, [this] { window->Refresh(); });
        window->show();
    }
    void TearDown() override {
        if (!decoder) return;
        window.reset();
        decoder->close();
        decoder->free();
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    fakes::FakeShell shell;
    playlist::Playlists lists;
    std::unique_ptr<player::Player> player;
    bool appClosing = false;
    std::unique_ptr<FormTag> window;
};

TEST_F(LoudnessButton, WritesTheShownFilesTrackGainAndKeepsTheRest) {
    QPushButton* button = window->loudnessButton();
    EXPECT_EQ(button->text(), U("音量解析"));
    EXPECT_FALSE(button->isEnabled());  // no file

    const QString flac = dir.filePath("t.flac");
    ASSERT_TRUE(testing::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):d=2:s=44100", "-metadata", "title=Kept", "-c:a", "flac", flac}));
    ASSERT_TRUE(testing::Run("metaflac", {"--set-tag=REPLAYGAIN_ALBUM_GAIN=-4.00 dB", flac}));
    player->state().CurrentFile = flac;
    player->LoadTrack();
    ASSERT_TRUE(button->isEnabled());

    button->click();
    auto* dialog = window->findChild<platform::LoudnessDialog*>(QStringLiteral("loudnessScan"));
    ASSERT_TRUE(dialog);
    QPointer<platform::LoudnessDialog> d = dialog;
    for (int i = 0; i < 2000 && d; ++i) QTest::qWait(10);
    EXPECT_FALSE(d) << "the dialog closes and goes at the end";

    ReplayGainInfo rg{};
    ASSERT_EQ(decoder->getReplayGain(flac, &rg), 1);
    EXPECT_EQ(rg.flags, VBMP3_RG_TRACK_GAIN | VBMP3_RG_TRACK_PEAK | VBMP3_RG_ALBUM_GAIN);
    EXPECT_EQ(rg.albumGain, -400);  // album values are the list's to measure
    // A 440 Hz sine at half scale in both channels: -6.7 LUFS (-6.0, less
    // the K-weighting's 0.66 dB at 440 Hz), so -11.3 dB.
    EXPECT_NEAR(rg.trackGain, -1134, 20);
    EXPECT_NEAR(rg.trackPeak, 500000, 10000);
    char title[64] = {};
    decoder->getTagText(flac, VBMP3_TEXT_TAG, 0, title, sizeof title);
    EXPECT_STREQ(title, "Kept");

    // A MIDI file is not the decoder library's: no button.
    const QString mid = dir.filePath("x.mid");
    QFile f(mid);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + QByteArray("MTrk\0\0\0\4\0\xff\x2f\0", 12));
    f.close();
    player->state().CurrentFile = mid;
    player->LoadTrack();
    window->Refresh();
    EXPECT_FALSE(button->isEnabled());
}

}  // namespace
}  // namespace quorvex::tags
