// The three conversions over the real libraries: MP3 to WAVE through
// libvbmp3, WAVE to MP3 through libvbmp3's encoder and through libgogo;
// cancelling each mid-way, their failures, and destinations that cannot be
// deleted.
#include <QDir>
#include <QProcess>

#include "platform/gogo_encoder.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/write_failures.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::convert;

QString U(const char* s) { return QString::fromUtf8(s); }

class RealConversion : public ConverterFixture {
  protected:
    void SetUp() override {
        ConverterFixture::SetUp();
        if (!decoder) return;
        gogo = platform::GogoEncoder::Load(BinDir() + "/libgogo.so");
        ASSERT_TRUE(gogo);
        converter->setEncoder(gogo.get());
    }
    // The MPEG information of the loaded track.
    MpegInfo Info() {
        MpegInfo info{};
        decoder->getMpegInfo(&info);
        return info;
    }
    // The converter is back to idle with the new file as the loaded track.
    void ExpectFinished(const QString& destination, const char* typeName) {
        EXPECT_EQ(converter->running(), Running::None);
        EXPECT_EQ(player->state().CurrentFile, destination);
        EXPECT_EQ(player->state().FileTypeName, typeName);
        EXPECT_EQ(State(), player::kStopped);
        EXPECT_TRUE(C().source.isEmpty() && C().destination.isEmpty());
        EXPECT_FALSE(C().command4Enabled);
        EXPECT_EQ(C().command4Caption, U("変換開始"));
        EXPECT_TRUE(C().frame4Enabled);
        EXPECT_EQ(folderRefreshes, 1);
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join('\n').toStdString();
    }
    void ExpectCancelled(const QString& source, const QString& destination) {
        EXPECT_EQ(converter->running(), Running::None);
        EXPECT_EQ(State(), player::kStopped);
        EXPECT_EQ(view.labels[6], "STOP");
        EXPECT_TRUE(player->state().CurrentFile.isEmpty());
        EXPECT_EQ(C().source, source);
        EXPECT_EQ(C().destination, destination);
        EXPECT_TRUE(C().command4Enabled);
        EXPECT_EQ(C().command4Caption, U("変換開始"));
        EXPECT_FALSE(player->timers().Timer1.isActive());
        EXPECT_FALSE(player->timers().Timer7.isActive());
    }
    void ExpectFailure(Failure f) {
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0], "Quorvex|" + FailureText(f) + "|1");
        EXPECT_EQ(State(), player::kError);
        EXPECT_EQ(view.labels[6], "ERROR");
        EXPECT_EQ(converter->running(), Running::None);
        EXPECT_TRUE(C().frame4Enabled);
        shell.messages.clear();
    }
    QString Mp3(const QString& name, int seconds) {
        const QString path = Path(name);
        EXPECT_TRUE(MakeMp3(path, seconds, "Tone", "Maker"));
        return path;
    }
    QString Wave(const QString& name, double seconds) {
        const QString path = Path(name);
        EXPECT_TRUE(WriteToneWave(path, seconds));
        return path;
    }

    std::unique_ptr<platform::GogoEncoder> gogo;
};

TEST_F(RealConversion, DecodesAnMp3ToWaveOverAnOldFile) {
    const QString mp3 = Mp3("song.mp3", 3);
    const QString wav = Path("song.wav");
    ASSERT_TRUE(WriteBytes(wav, "old"));  // deleted without a question
    Choose(mp3);
    ASSERT_EQ(C().destination, wav);
    converter->ClickCommand4();
    EXPECT_EQ(State(), player::kConvDecode);
    EXPECT_EQ(view.labels[6], "Decode");
    EXPECT_EQ(C().command4Caption, U("中止"));
    EXPECT_FALSE(C().frame4Enabled);
    EXPECT_TRUE(player->timers().Timer1.isActive());
    EXPECT_FALSE(converter->CanClose());
    FinishDecoding();
    ExpectFinished(wav, "WAV");
    EXPECT_EQ(player->state().TrackLenSec, 3);
    EXPECT_GT(QFileInfo(wav).size(), 3 * 44100 * 4);
}

TEST_F(RealConversion, DecodesAFlacToWaveSampleForSample) {
    const QString wav = Wave("src.wav", 2.5);
    const QString flac = Path("src.flac");
    ASSERT_TRUE(testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-i", wav, "-c:a", "flac", flac}));
    const QString out = Path("src out.wav");
    Choose(flac, out);
    EXPECT_EQ(C().source, flac);
    converter->ClickCommand4();
    EXPECT_EQ(State(), player::kConvDecode);
    FinishDecoding();
    ExpectFinished(out, "WAV");
    // The same PCM as the WAVE the FLAC was made from (ffmpeg reads both).
    QProcess a, b;
    a.start("ffmpeg", {"-loglevel", "error", "-i", wav, "-f", "s16le", "-"});
    b.start("ffmpeg", {"-loglevel", "error", "-i", out, "-f", "s16le", "-"});
    ASSERT_TRUE(a.waitForFinished(20000) && b.waitForFinished(20000));
    const QByteArray pa = a.readAllStandardOutput(), pb = b.readAllStandardOutput();
    EXPECT_GT(pa.size(), 2 * 44100 * 4);
    EXPECT_TRUE(pa == pb) << pa.size() << " vs " << pb.size();
}

TEST_F(RealConversion, EncodesThroughTheDecoderLibrary) {
    const QString wav = Wave("tone.wav", 3);
    const QString mp3 = Path("tone.mp3");
    converter->ClickDecOption(kDecOptionFraunhofer);
    Choose(wav);
    ASSERT_EQ(C().destination, mp3);
    converter->ClickCommand4();
    EXPECT_EQ(State(), player::kConvEncode);
    EXPECT_EQ(view.labels[6], "Encode");
    EXPECT_EQ(player->state().TrackLenSec, 3);
    EXPECT_TRUE(player->timers().Timer7.isActive());
    FinishEncoding();
    EXPECT_FALSE(player->timers().Timer7.isActive());
    ExpectFinished(mp3, "MP3");
    EXPECT_EQ(player->state().TrackLenSec, 3);
    EXPECT_EQ(Info().value[1], 3);  // layer III
    EXPECT_EQ(Info().value[9], 44100);
}

TEST_F(RealConversion, EncodesThroughGogoWithTheListsSettings) {
    struct Case {
        int bitRate, sampleRate, quality;
        int32_t kbps, hz;
        bool vbr;
        const char* label;
    };
    const Case cases[] = {
        {3, 2, 0, 192, 32000, false, "ビットレート"},
        {9, kSampleRateAtLoad, 3, 0, 44100, true, "最低ビットレート"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kbps);
        folderRefreshes = 0;
        const QString wav = Wave("tone.wav", 3);
        const QString mp3 = Path("tone.mp3");
        converter->ClickDecOption(kDecOptionGogo);
        Choose(wav);
        converter->ClickCombo3(c.bitRate);
        converter->ClickCombo4(c.sampleRate);
        converter->ClickCombo5(c.quality);
        EXPECT_EQ(C().bitRateLabel, U(c.label));
        int32_t frames = 0;
        onEvents = [&] {
            if (State() == player::kConvEncode) frames = view.seekPos;
        };
        converter->ClickCommand4();
        onEvents = nullptr;
        ExpectFinished(mp3, "MP3");
        const MpegInfo info = Info();
        EXPECT_EQ(info.value[9], c.hz);
        EXPECT_EQ((info.value[10] & 1) != 0, c.vbr);
        // The bit-rate label of the loaded track.
        EXPECT_EQ(view.labels[4], c.vbr ? QString("VBR") : QString::number(c.kbps));
        EXPECT_EQ(frames, info.value[12]);  // the bar ran over every frame
        EXPECT_EQ(player->state().TrackLenSec, 3);
    }
}

TEST_F(RealConversion, CancelMidwayInEachKindLeavesEverythingWorking) {
    const QString mp3 = Mp3("long.mp3", 30);
    const QString wav = Wave("long.wav", 60);
    struct Case {
        const char* what;
        int option;
        QString source, destination;
    };
    const Case cases[] = {
        {"decode", kDecOptionDecode, mp3, Path("long.wav.out.wav")},
        {"fraunhofer", kDecOptionFraunhofer, wav, Path("long.f.mp3")},
        {"gogo", kDecOptionGogo, wav, Path("long.g.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folderRefreshes = 0;
        converter->ClickDecOption(c.option);
        Choose(c.source, c.destination);
        if (c.option == kDecOptionGogo) {
            int runs = 0;
            onEvents = [&] {
                if (++runs == 20) converter->ClickCommand4();
            };
            converter->ClickCommand4();
            onEvents = nullptr;
            EXPECT_EQ(runs, 21);  // the cancel's own event run, then no more frames
        } else {
            converter->ClickCommand4();
            ASSERT_NE(converter->running(), Running::None);
            converter->ClickCommand4();
        }
        ExpectCancelled(c.source, c.destination);
        EXPECT_TRUE(shell.messages.isEmpty());
        // The same conversion again, to its end.
        converter->ClickCommand4();
        if (c.option == kDecOptionDecode) FinishDecoding();
        if (c.option == kDecOptionFraunhofer) FinishEncoding();
        ExpectFinished(c.destination, c.option == kDecOptionDecode ? "WAV" : "MP3");
    }
    // Load and the decoder's open still work.
    player->state().CurrentFile = mp3;
    player->LoadTrack();
    EXPECT_EQ(State(), player::kStopped);
    EXPECT_EQ(player->state().TrackLenSec, 30);
}

TEST_F(RealConversion, FailuresOfEachKind) {
    const QString bad = Path("bad.mp3");
    ASSERT_TRUE(WriteBytes(bad, QByteArray(4000, 'x')));
    const QString badWave = Path("bad.wav");
    ASSERT_TRUE(WriteBytes(badWave, QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)));
    const QString wav = Wave("tone.wav", 1);
    struct Case {
        const char* what;
        int option;
        QString source, destination;
        Failure failure;
        bool destinationCreated;
    };
    const Case cases[] = {
        {"invalid MPEG", kDecOptionDecode, bad, Path("bad.wav.out.wav"), Failure::DecodeSource,
         false},
        {"invalid WAVE, FraunhoferIIS", kDecOptionFraunhofer, badWave, Path("bad.f.mp3"),
         Failure::EncodeSource, false},
        {"no codec for the destination", kDecOptionFraunhofer, wav, Path("none/tone.mp3"),
         Failure::NoCodec, false},
        {"invalid WAVE, GOGO", kDecOptionGogo, badWave, Path("bad.g.mp3"), Failure::GogoFile,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        converter->ClickDecOption(c.option);
        Choose(c.source, c.destination);
        WriteBytes(c.destination, "old");  // deleted at the start (not in "none/")
        converter->ClickCommand4();
        ExpectFailure(c.failure);
        EXPECT_EQ(QFile::exists(c.destination), c.destinationCreated);
        EXPECT_TRUE(player->state().CurrentFile.isEmpty());
        EXPECT_EQ(C().source, c.source);
    }
    // No encoder library.
    converter->setEncoder(nullptr);
    converter->ClickDecOption(kDecOptionGogo);
    Choose(wav);
    converter->ClickCommand4();
    ExpectFailure(Failure::GogoInit);
    // Afterwards the player loads again.
    player->state().CurrentFile = wav;
    player->LoadTrack();
    EXPECT_EQ(State(), player::kStopped);
    EXPECT_EQ(player->state().FileTypeName, "WAV");
}

// A destination that cannot be deleted (a folder stands there): the
// conversion must not end as a success that hands back the old entry.
TEST_F(RealConversion, UndeletableDestinationIsNeverTakenForTheResult) {
    const QString mp3 = Mp3("song.mp3", 2);
    const QString wav = Wave("tone.wav", 2);
    struct Case {
        const char* what;
        int option;
        QString source;
        Failure failure;
    };
    const Case cases[] = {
        {"decode", kDecOptionDecode, mp3, Failure::DestinationWrite},
        {"fraunhofer", kDecOptionFraunhofer, wav, Failure::NoCodec},
        {"gogo", kDecOptionGogo, wav, Failure::GogoFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString blocked = Path(QStringLiteral("blocked-%1").arg(c.option));
        ASSERT_TRUE(QDir().mkpath(blocked));
        ASSERT_TRUE(WriteBytes(blocked + "/inside", "old"));
        converter->ClickDecOption(c.option);
        Choose(c.source, blocked);
        converter->ClickCommand4();
        if (c.option == kDecOptionDecode && converter->running() == Running::Decode) {
            FinishDecoding();
        }
        if (c.option == kDecOptionFraunhofer) FinishEncoding();
        ExpectFailure(c.failure);
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        EXPECT_EQ(Bytes(blocked + "/inside"), "old");
        EXPECT_TRUE(player->state().CurrentFile.isEmpty());
    }
}

// The destination's write failing at the end (a full disk, here the
// process's file-size limit): the failure names the write, not the source
// or a codec, and no old file is handed back.
TEST_F(RealConversion, AFailedWriteAtTheEndSaysSo) {
    const QString mp3 = Mp3("long.mp3", 4);
    const QString wav = Wave("long.wav", 4);
    const struct {
        const char* what;
        int option;
        QString source, destination;
    } cases[] = {
        {"decode", kDecOptionDecode, mp3, Path("long.out.wav")},
        {"fraunhofer", kDecOptionFraunhofer, wav, Path("long.out.mp3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        converter->ClickDecOption(c.option);
        Choose(c.source, c.destination);
        {
            FileSizeLimit limit(16 * 1024);  // below either result
            converter->ClickCommand4();
            if (c.option == kDecOptionDecode) FinishDecoding();
            if (c.option == kDecOptionFraunhofer) FinishEncoding();
        }
        ExpectFailure(Failure::DestinationWrite);
        EXPECT_TRUE(player->state().CurrentFile.isEmpty());
        EXPECT_EQ(C().source, c.source);
    }
}

}  // namespace
}  // namespace quorvex::testing
