// The two stream-information lines and the six flags.
#include "tags/stream_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace quorvex::tags {
namespace {

MpegInfo Info(int version, int layer, int mode, int rate, int size, int frames, int sec) {
    MpegInfo m{};
    m.value[0] = version;
    m.value[1] = layer;
    m.value[2] = 0;
    m.value[4] = mode;
    m.value[9] = rate;
    m.value[11] = size;
    m.value[12] = frames;
    m.value[13] = sec;
    return m;
}

TEST(StreamInfo, Lines) {
    struct Case {
        MpegInfo info;
        const char* bitRate;
        const char* rate;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {Info(1, 3, 1, 44100, 3832 * 1024 + 700, 9380, 245), "128", "44.1",
         "Mpeg1.0 Layer-3 / 128kbit / 44,100Hz / JointStereo",
         "245sec (04:05) / 9,380frames / 3,832KB"},
        {Info(2, 3, 3, 22050, 1023, 5, 59), "64", "22.1",
         "Mpeg2.0 Layer-3 / 64kbit / 22,050Hz / Mono", "059sec (00:59) / 005frames / 000KB"},
        {Info(3, 3, 0, 11025, 2048, 1000, 3725), "VBR", "11.0",
         "Mpeg2.5 Layer-3 / VBR / 11,025Hz / Stereo", "3,725sec (62:05) / 1,000frames / 002KB"},
        {Info(1, 2, 2, 48000, 0, 0, 0), "192", "48.0",
         "Mpeg1.0 Layer-2 / 192kbit / 48,000Hz / DualChannel", "000sec (00:00) / 000frames / 000KB"},
        // A label far from the record's rate is shown as it reads.
        {Info(1, 3, 1, 44100, 0, 0, 0), "128", "22.1",
         "Mpeg1.0 Layer-3 / 128kbit / 22,100Hz / JointStereo", "000sec (00:00) / 000frames / 000KB"},
        // A label that is no number reads 0; a mode out of range names none.
        {Info(1, 3, 7, 0, 0, 0, 0), "", "---", "Mpeg1.0 Layer-3 / kbit / 000Hz / ",
         "000sec (00:00) / 000frames / 000KB"},
    };
    for (const Case& c : cases) {
        const StreamInfo s = MakeStreamInfo(c.info, c.bitRate, c.rate, false);
        EXPECT_EQ(s.line1, QString::fromUtf8(c.line1));
        EXPECT_EQ(s.line2, QString::fromUtf8(c.line2));
    }
}

AudioFormat Format(const char* name, int rate, int channels, int bits, int sec, int kbps,
                   int size) {
    AudioFormat a{};
    std::strncpy(a.name, name, sizeof a.name - 1);
    a.sampleRate = rate;
    a.channels = channels;
    a.bitsPerSample = bits;
    a.lengthSec = sec;
    a.bitRate = kbps;
    a.fileSize = size;
    return a;
}

TEST(StreamInfo, LinesOfAFileWithoutMpegAudio) {
    const struct {
        AudioFormat format;
        const char* line1;
        const char* line2;
    } cases[] = {
        {Format("PCM", 44100, 2, 16, 245, 1411, 3832 * 1024 + 9),
         "PCM / 1411kbit / 44,100Hz / 16bit / Stereo", "245sec (04:05) / 3,832KB"},
        {Format("FLAC", 96000, 1, 24, 59, 700, 1023), "FLAC / 700kbit / 96,000Hz / 24bit / Mono",
         "059sec (00:59) / 000KB"},
        {Format("Vorbis", 48000, 6, 0, 3725, 0, 0), "Vorbis / 48,000Hz / 6ch",
         "3,725sec (62:05) / 000KB"},
        {Format("", 0, 0, 0, 0, 0, 0), "? / 000Hz", "000sec (00:00) / 000KB"},
    };
    for (const auto& c : cases) {
        const StreamInfo s = MakeFormatInfo(c.format, true);
        EXPECT_EQ(s.line1, QString::fromUtf8(c.line1));
        EXPECT_EQ(s.line2, QString::fromUtf8(c.line2));
        // No MPEG header flags; ReadOnly as the file says.
        EXPECT_EQ(s.flags, (std::array<bool, 6>{false, false, false, false, false, true}));
    }
}

TEST(StreamInfo, Flags) {
    MpegInfo m = Info(1, 3, 0, 44100, 0, 0, 0);
    EXPECT_EQ(MakeStreamInfo(m, "128", "44.1", false).flags,
              (std::array<bool, 6>{false, false, false, true, false, false}));
    m.value[2] = 1;  // CRC protection: crcDisable greyed
    m.value[3] = 1;
    m.value[5] = 1;
    m.value[6] = 1;
    m.value[7] = 2;
    EXPECT_EQ(MakeStreamInfo(m, "128", "44.1", true).flags,
              (std::array<bool, 6>{true, true, true, false, true, true}));
    m.value[3] = 2;  // only 1 lights extension, copyright and original
    m.value[5] = 2;
    m.value[6] = -1;
    EXPECT_EQ(MakeStreamInfo(m, "128", "44.1", false).flags,
              (std::array<bool, 6>{false, false, true, false, false, false}));
}

TEST(StreamInfo, ReadOnlyFromTheWritePermission) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.mp3");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray p = QFile::encodeName(path);
    EXPECT_FALSE(FileReadOnly(path));
    ASSERT_EQ(chmod(p.constData(), 0444), 0);
    EXPECT_TRUE(FileReadOnly(path));  // also for root: no write bit at all
    ASSERT_EQ(chmod(p.constData(), 0644), 0);
    EXPECT_FALSE(FileReadOnly(path));
    EXPECT_FALSE(FileReadOnly(dir.filePath("missing.mp3")));
}

}  // namespace
}  // namespace quorvex::tags
