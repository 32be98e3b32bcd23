// The converter's rules: its lists and texts, the kind switching, the
// dialogs, the GOGO.DLL call sequence, its failures and its cancel through
// a fake encoder, and the refusal to write over the source.
#include <unistd.h>

#include "tests/convert/convert_fixture.h"
#include "tests/convert/fake_encoder.h"
#include "tests/spine/player_fixture.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::convert;

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ConverterTexts, ListsCarryTheirNumbers) {
    struct Case {
        const QVector<ListEntry>& list;
        int index;
        const char* text;
        int32_t data;
    };
    const Case cases[] = {
        {BitRateEntries(), 0, " 320", 320},      {BitRateEntries(), 5, " 128", 128},
        {BitRateEntries(), 7, "  96", 96},       {BitRateEntries(), 12, "  32", 32},
        {SampleRateEntries(), 0, " 48,000", 48000}, {SampleRateEntries(), 1, " 44,100", 44100},
        {SampleRateEntries(), 7, " 11,025", 11025}, {SampleRateEntries(), 8, "  8,000", 8000},
        {QualityEntries(), 0, "(使用しない)", -1}, {QualityEntries(), 1, " 0－高音質", 0},
        {QualityEntries(), 5, " 4", 4},          {QualityEntries(), 10, " 9－高圧縮", 9},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.index, c.list.size());
        EXPECT_EQ(c.list[c.index].text, U(c.text));
        EXPECT_EQ(c.list[c.index].data, c.data);
    }
    EXPECT_EQ(BitRateEntries().size(), 13);
    EXPECT_EQ(SampleRateEntries().size(), 9);
    EXPECT_EQ(QualityEntries().size(), 11);
}

TEST(ConverterTexts, ProposedDestination) {
    struct Case {
        const char* source;
        bool encoding;
        const char* destination;
    };
    const Case cases[] = {
        {"/m/song.mp3", false, "/m/song.wav"},
        {"/m/song.wav", true, "/m/song.mp3"},
        {"/m/a.b.rmp", false, "/m/a.b.wav"},
        {"/m/song.", true, "/m/song.mp3"},
        // A dot in a folder name is not the file's extension.
        {"/m/v1.0/song", false, "/m/v1.0/song.wav"},
        {"/m/noext", true, "/m/noext.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProposedDestination(U(c.source), c.encoding), U(c.destination)) << c.source;
    }
}

TEST(ConverterTexts, FailureTexts) {
    const char* texts[] = {"デコードファイルが不正です", "エンコードファイルが不正です",
                           "コーデックがありません",     "gogo.dll初期化エラー",
                           "gogo.dllエンコードエラー",   "gogo.dllファイルエラー"};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(FailureText(Failure(i)), U(texts[i - 1]));
    // The failures of our own say their own cause.
    EXPECT_EQ(FailureText(Failure::DestinationWrite), U("変換先ファイルの書き込みエラー"));
    EXPECT_EQ(FailureText(Failure::SameFile), U("変換元と変換先が同じファイルです"));
}

TEST(ConverterTexts, SameFileFollowsLinks) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.wav", b = dir.path() + "/b.wav";
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    ASSERT_EQ(link(QFile::encodeName(a).constData(),
                   QFile::encodeName(dir.path() + "/hard.mp3").constData()),
              0);
    ASSERT_TRUE(QFile::link(a, dir.path() + "/soft.mp3"));
    EXPECT_TRUE(SameFile(a, a));
    EXPECT_TRUE(SameFile(a, dir.path() + "/hard.mp3"));
    EXPECT_TRUE(SameFile(a, dir.path() + "/soft.mp3"));
    EXPECT_TRUE(SameFile(a, dir.path() + "/./a.wav"));
    EXPECT_FALSE(SameFile(a, b));
    EXPECT_FALSE(SameFile(a, dir.path() + "/missing.wav"));
}

class ConverterRules : public ConverterFixture {
  protected:
    void SetUp() override {
        ConverterFixture::SetUp();
        if (!decoder) return;
        converter->setEncoder(&encoder);
        player->shared().CurDir = dir.path();
    }
    // GOGO.DLL chosen, source and destination set.
    void ChooseGogo(const QString& source, const QString& destination) {
        converter->ClickDecOption(kDecOptionGogo);
        Choose(source, destination);
    }
    void ExpectFailed(Failure f, const QString& source, const QString& destination) {
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0], "Quorvex|" + FailureText(f) + "|1");
        EXPECT_EQ(State(), player::kError);
        EXPECT_EQ(view.labels[6], "ERROR");
        EXPECT_TRUE(player->state().CurrentFile.isEmpty());
        EXPECT_EQ(C().command4Caption, U("変換開始"));
        EXPECT_TRUE(C().command4Enabled);
        EXPECT_TRUE(C().frame4Enabled);
        EXPECT_EQ(C().source, source);
        EXPECT_EQ(C().destination, destination);
        EXPECT_EQ(converter->running(), Running::None);
    }

    FakeEncoder encoder;
};

TEST_F(ConverterRules, ControlsAtLoad) {
    EXPECT_FALSE(C().encoding);
    EXPECT_FALSE(C().gogo);
    EXPECT_TRUE(C().gogoEnabled);
    EXPECT_FALSE(C().playWhileDecoding);
    EXPECT_TRUE(C().source.isEmpty() && C().destination.isEmpty());
    EXPECT_FALSE(C().command4Enabled);
    EXPECT_EQ(C().command4Caption, U("変換開始"));
    EXPECT_TRUE(C().frame4Enabled);
    EXPECT_FALSE(C().listsEnabled);
    EXPECT_EQ(BitRateEntries()[C().bitRate].data, 128);
    EXPECT_EQ(SampleRateEntries()[C().sampleRate].data, 44100);
    EXPECT_EQ(QualityEntries()[C().quality].data, -1);
    EXPECT_EQ(C().bitRateLabel, U("ビットレート"));
}

TEST_F(ConverterRules, ChoosingAnEncoderSwitchesToEncodingAndEmptiesThePaths) {
    const QString mp3 = Path("song.mp3");
    Choose(mp3);
    EXPECT_EQ(C().destination, Path("song.wav"));
    EXPECT_TRUE(C().command4Enabled);

    converter->ClickDecOption(kDecOptionGogo);
    EXPECT_TRUE(C().encoding);
    EXPECT_TRUE(C().gogo);
    EXPECT_TRUE(C().source.isEmpty() && C().destination.isEmpty());
    EXPECT_FALSE(C().command4Enabled);
    EXPECT_TRUE(C().listsEnabled);

    // Back to decoding: the lists go off, the encoder choice stays.
    Choose(Path("song.wav"));
    EXPECT_EQ(C().destination, Path("song.mp3"));
    converter->ClickDecOption(kDecOptionDecode);
    EXPECT_FALSE(C().encoding);
    EXPECT_TRUE(C().gogo);
    EXPECT_FALSE(C().listsEnabled);
    EXPECT_TRUE(C().destination.isEmpty());

    // FraunhoferIIS from decoding: encoding, lists off.
    converter->ClickDecOption(kDecOptionFraunhofer);
    EXPECT_TRUE(C().encoding);
    EXPECT_FALSE(C().gogo);
    EXPECT_FALSE(C().listsEnabled);
}

TEST_F(ConverterRules, MissingEncoderDisablesGogo) {
    converter->setGogoAvailable(false);
    converter->Load();
    EXPECT_FALSE(C().gogoEnabled);
    converter->ClickDecOption(kDecOptionGogo);
    EXPECT_FALSE(C().gogo);
    EXPECT_FALSE(C().encoding);
}

TEST_F(ConverterRules, QualityNamesTheBitRateLabel) {
    converter->ClickCombo5(3);
    EXPECT_EQ(C().bitRateLabel, U("最低ビットレート"));
    converter->ClickCombo5(0);
    EXPECT_EQ(C().bitRateLabel, U("ビットレート"));
}

TEST_F(ConverterRules, DialogsAskWithTheKindsFiltersAndTitles) {
    const QString cur = dir.path();
    shell.openAnswer = Path("a.mp3");
    converter->ClickSource();
    converter->ClickDestination();  // cancelled: Label4 stays
    EXPECT_EQ(C().destination, Path("a.wav"));
    converter->ClickDecOption(kDecOptionEncode);
    shell.saveAnswer = Path("out.mp3");
    converter->ClickDestination();  // empty Label4: the current folder
    EXPECT_EQ(C().destination, Path("out.mp3"));
    EXPECT_FALSE(C().command4Enabled);  // the destination does not enable the start
    shell.openAnswer = QString(" ") + Path("b.wav") + QChar(0) + "junk";
    converter->ClickSource();
    EXPECT_EQ(C().source, Path("b.wav"));
    EXPECT_EQ(C().destination, Path("b.mp3"));

    const QStringList expected = {
        U("open|変換MP3ﾌｧｲﾙ名の指定|") + cur +
            U("|MP3ﾌｧｲﾙ (*.mp? *.rmp);;FLAC･Ogg･AAC等ﾌｧｲﾙ (*.flac *.ogg *.oga *.opus *.m4a "
              "*.m4b *.aac *.ape *.wv *.tta *.mpc *.aif *.aiff *.aifc *.caf *.tak *.dsf *.dff)"),
        U("save|保存WAVEﾌｧｲﾙ名の指定|") + Path("a.wav") + U("|WAVEﾌｧｲﾙ (*.wav)"),
        U("save|保存MP3ﾌｧｲﾙ名の指定|") + cur + U("/|MP3ﾌｧｲﾙ (*.mp3 *.rmp)"),
        U("open|変換WAVEﾌｧｲﾙ名の指定|") + cur + U("|WAVEﾌｧｲﾙ (*.wav)"),
    };
    EXPECT_EQ(shell.asked, expected);
}

TEST_F(ConverterRules, StartWithoutBothPathsDoesNothing) {
    player->state().CurrentFile = Path("playing.mp3");
    converter->ClickDecOption(kDecOptionEncode);
    shell.saveAnswer = Path("out.mp3");
    converter->ClickDestination();
    converter->ClickCommand4();
    EXPECT_EQ(C().command4Caption, U("変換開始"));
    EXPECT_EQ(player->state().CurrentFile, Path("playing.mp3"));
    EXPECT_TRUE(encoder.calls.isEmpty());
}

TEST_F(ConverterRules, GogoSetsTheItemsInOrderAndDrawsFramesOnTheSeekBar) {
    struct Case {
        int bitRate, sampleRate, quality;
        QStringList items;
    };
    const Case cases[] = {
        {kBitRateAtLoad, kSampleRateAtLoad, 0, {"set 6 44100", "set 3 2", "set 4 128"}},
        {3, 2, 3, {"set 6 32000", "set 3 2", "set 18 2", "set 4 192"}},
    };
    for (const Case& c : cases) {
        encoder.calls.clear();
        encoder.frames = 4;
        encoder.frameResults = {MPGE_OK, MPGE_OK, MPGE_OK};
        const QString src = Path("in.wav"), dst = Path("in.mp3");
        ASSERT_TRUE(WriteToneWave(src, 1));
        ChooseGogo(src, dst);
        converter->ClickCombo3(c.bitRate);
        converter->ClickCombo4(c.sampleRate);
        converter->ClickCombo5(c.quality);
        QStringList bar;
        // The file the encoder writes: a playable WAVE stands in for it.
        encoder.onFrame = [&] {
            if (!QFile::exists(dst)) WriteToneWave(dst, 1);
        };
        onEvents = [&] {
            if (State() != player::kConvEncode) return;
            bar << QStringLiteral("%1/%2 %3 %4")
                       .arg(view.seekPos)
                       .arg(view.seekLen)
                       .arg(view.labels[2], view.labels[6]);
        };
        converter->ClickCommand4();
        onEvents = nullptr;
        QStringList expected = {"init", "set 1 0 " + src, "set 2 0 " + dst};
        expected << c.items << "detect" << "get 15";
        for (int i = 0; i < 4; ++i) expected << "frame";
        expected << "close" << "end";
        EXPECT_EQ(encoder.calls, expected);
        EXPECT_EQ(bar, QStringList({"1/4 00:00 Encode", "2/4 00:00 Encode", "3/4 00:00 Encode",
                                    "4/4 00:00 Encode"}));
        // Finished: the new file is the loaded track.
        EXPECT_EQ(player->state().CurrentFile, dst);
        EXPECT_EQ(State(), player::kStopped);
        EXPECT_TRUE(C().source.isEmpty() && C().destination.isEmpty());
        EXPECT_FALSE(C().command4Enabled);
        EXPECT_EQ(folderRefreshes, 1);
        folderRefreshes = 0;
        converter->ClickDecOption(kDecOptionFraunhofer);
    }
}

TEST_F(ConverterRules, GogoFailures) {
    struct Case {
        const char* what;
        std::function<void()> script;
        Failure failure;
        QStringList tail;  // the calls from detect on
    };
    const Case cases[] = {
        {"init", [this] { encoder.initResult = MPGE_ERR_STATE; }, Failure::GogoInit, {}},
        {"no library", [this] { converter->setEncoder(nullptr); }, Failure::GogoInit, {}},
        {"detect", [this] { encoder.detectResult = MPGE_ERR_SOURCE; }, Failure::GogoFile,
         {"detect", "end"}},
        {"frame",
         [this] { encoder.frameResults = {MPGE_OK, MPGE_OK, MPGE_ERR_WRITE}; },
         Failure::GogoEncode,
         {"detect", "get 15", "frame", "frame", "frame", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        encoder = FakeEncoder{};
        converter->setEncoder(&encoder);
        shell.messages.clear();
        const QString src = Path("in.wav"), dst = Path("in.mp3");
        ASSERT_TRUE(WriteToneWave(src, 1));
        ChooseGogo(src, dst);
        c.script();
        converter->ClickCommand4();
        ExpectFailed(c.failure, src, dst);
        const int detect = encoder.calls.indexOf("detect");
        EXPECT_EQ(detect < 0 ? QStringList() : encoder.calls.mid(detect), c.tail);
        if (c.failure == Failure::GogoInit && c.what == std::string("init")) {
            EXPECT_EQ(encoder.calls, QStringList{"init"});
        }
    }
}

TEST_F(ConverterRules, GogoCancelClosesTheEncoderExactlyOnce) {
    const QString src = Path("in.wav"), dst = Path("in.mp3");
    ASSERT_TRUE(WriteToneWave(src, 1));
    ChooseGogo(src, dst);
    encoder.frames = 100;
    encoder.lastFrame = MPGE_OK;  // never ends by itself
    int runs = 0;
    // The cancel click comes in the events after the third frame; more
    // clicks arrive while the cancel lets events run.
    onEvents = [&] {
        if (++runs >= 3) converter->ClickCommand4();
    };
    converter->ClickCommand4();
    onEvents = nullptr;
    EXPECT_EQ(encoder.count("frame"), 3);
    EXPECT_EQ(encoder.count("close"), 1);
    EXPECT_EQ(encoder.count("end"), 1);
    EXPECT_EQ(encoder.calls.last(), "end");
    EXPECT_EQ(State(), player::kStopped);
    EXPECT_EQ(view.labels[6], "STOP");
    EXPECT_TRUE(player->state().CurrentFile.isEmpty());
    // The same conversion can be started again.
    EXPECT_EQ(C().source, src);
    EXPECT_EQ(C().destination, dst);
    EXPECT_TRUE(C().command4Enabled);
    EXPECT_EQ(C().command4Caption, U("変換開始"));
    EXPECT_TRUE(C().frame4Enabled);
    EXPECT_TRUE(shell.messages.isEmpty());
    encoder.lastFrame = MPGE_FINISHED;
    encoder.onFrame = [&] {
        if (!QFile::exists(dst)) WriteToneWave(dst, 1);
    };
    converter->ClickCommand4();
    EXPECT_EQ(player->state().CurrentFile, dst);
}

TEST_F(ConverterRules, DestinationEqualToTheSourceIsRefusedBeforeAnythingIsDeleted) {
    // The playing track is left alone.
    player->state().CurrentFile = Path("other.mp3");
    player->state().PlayState = player::kPlaying;
    const QString wav = Path("x.wav");
    ASSERT_TRUE(WriteToneWave(wav, 1));
    const QByteArray before = Bytes(wav);
    Choose(wav);  // decoding proposes x.wav itself
    ASSERT_EQ(C().destination, wav);
    converter->ClickCommand4();
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0], "Quorvex|" + FailureText(Failure::SameFile) + "|1");
    EXPECT_EQ(Bytes(wav), before);
    EXPECT_EQ(player->state().PlayState, player::kPlaying);
    EXPECT_EQ(player->state().CurrentFile, Path("other.mp3"));
    EXPECT_EQ(C().command4Caption, U("変換開始"));

    // A hard link to the source as the destination.
    shell.messages.clear();
    const QString link = Path("x.mp3");
    ASSERT_EQ(::link(QFile::encodeName(wav).constData(), QFile::encodeName(link).constData()), 0);
    ChooseGogo(wav, link);
    converter->ClickCommand4();
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0], "Quorvex|" + FailureText(Failure::SameFile) + "|1");
    EXPECT_EQ(Bytes(wav), before);
    EXPECT_TRUE(encoder.calls.isEmpty());
}

// An existing destination is replaced only after a Yes: No leaves the
// file, the player and the window as they were; Yes converts, and the
// converter's own progress rises frame by frame with a time left.
TEST_F(ConverterRules, ExistingDestinationAsksAndProgressIsItsOwn) {
    player->state().CurrentFile = Path("other.mp3");
    player->state().PlayState = player::kPlaying;
    const QString src = Path("in.wav"), dst = Path("in.mp3");
    ASSERT_TRUE(WriteToneWave(src, 1));
    ASSERT_TRUE(WriteBytes(dst, "tagged old mp3"));
    ChooseGogo(src, dst);
    shell.yesAnswer = false;
    converter->ClickCommand4();
    ASSERT_EQ(shell.questions.size(), 1);
    EXPECT_TRUE(shell.questions[0].contains("in.mp3")) << shell.questions[0].toStdString();
    EXPECT_EQ(Bytes(dst), QByteArray("tagged old mp3"));
    EXPECT_TRUE(encoder.calls.isEmpty());
    EXPECT_EQ(player->state().PlayState, player::kPlaying);
    EXPECT_EQ(player->state().CurrentFile, Path("other.mp3"));
    EXPECT_EQ(C().command4Caption, U("変換開始"));
    EXPECT_EQ(C().destination, dst);
    EXPECT_EQ(converter->Progress().percent, 0);

    shell.yesAnswer = true;
    encoder.frames = 4;
    encoder.frameResults = {MPGE_OK, MPGE_OK, MPGE_OK};
    encoder.onFrame = [&] {
        if (!QFile::exists(dst)) WriteToneWave(dst, 1);
    };
    QList<int> percents;
    bool timeKnown = true;
    onEvents = [&] {
        if (State() != player::kConvEncode) return;
        const ConversionProgress p = converter->Progress();
        percents << p.percent;
        timeKnown = timeKnown && p.secondsLeft >= 0;
    };
    converter->ClickCommand4();
    onEvents = nullptr;
    EXPECT_EQ(shell.questions.size(), 2);
    EXPECT_EQ(percents, QList<int>({25, 50, 75, 100}));
    EXPECT_TRUE(timeKnown);
    EXPECT_NE(Bytes(dst), QByteArray("tagged old mp3"));
    EXPECT_EQ(player->state().CurrentFile, dst);
    EXPECT_EQ(converter->Progress().percent, 0);  // idle again
    EXPECT_EQ(C().outcome, DoneText("in.mp3"));   // it says it is done

    // No question for a destination that does not exist yet.
    QFile::remove(dst);
    ChooseGogo(src, dst);
    converter->ClickCommand4();
    EXPECT_EQ(shell.questions.size(), 2);
}

TEST(ConverterTexts, ProgressText) {
    EXPECT_EQ(ProgressText(0, -1), "0%");
    EXPECT_EQ(ProgressText(42, 75), QString::fromUtf8("42%  残り 1:15"));
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// Intro play ends tracks a few seconds in; a decoding passing that second
// goes on to its end.
TEST_F(PlayerFixture, IntroPlayLeavesADecodingAlone) {
    Load(DecoderFile("i.mp3", {0, true, "t", "a", 128, 44100, 100}));
    int handBacks = 0;
    QObject::connect(&player, &player::Player::conversionDecoded, [&] { ++handBacks; });
    options.FormOpt.Check5.setValue(1);
    player.state().PlayState = player::kConvDecode;
    decoder.stateResult = 1;
    decoder.statePos = options.FormOpt.HScroll4.value() + 1;
    player.PlaybackMonitorTick();
    EXPECT_EQ(handBacks, 0);
    EXPECT_EQ(State(), player::kConvDecode);
    decoder.stateResult = 0;
    player.PlaybackMonitorTick();
    EXPECT_EQ(handBacks, 1);
}

}  // namespace
}  // namespace quorvex::testing
