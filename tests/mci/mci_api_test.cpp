// mciSendString through libmci.so: errors, MIDI, FFmpeg and CD playback into
// the qtest ALSA devices (captures, real-time pacing, exclusive lock).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "alsa_test_config.h"
#include "cd_drives.h"
#include "mci.h"
#include "mci_fixtures.h"

using namespace mcitest;

namespace {

TempDir* gDir = nullptr;
quorvex::testing::AlsaTestConfig gAlsa;

class AlsaEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        gDir = new TempDir;
        gAlsa = quorvex::testing::WriteAlsaTestConfig(gDir->path);
    }
    void TearDown() override {
        mciSendString("close MediaFile", nullptr, 0);
        delete gDir;
    }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new AlsaEnvironment);

int send(const std::string& cmd, std::string* reply = nullptr) {
    char buf[256];
    const int r = mciSendString(cmd.c_str(), buf, sizeof buf);
    if (reply) *reply = buf;
    return r;
}

std::string ask(const std::string& what, const std::string& alias = "MediaFile") {
    std::string reply;
    EXPECT_EQ(send("status " + alias + " " + what, &reply), 0) << what;
    return reply;
}
int64_t askMs(const std::string& what) { return std::stoll(ask(what)); }

bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
bool waitStopped() {
    return waitFor([] { return ask("mode") == "stopped"; });
}

void useDevice(const char* name) { setenv("QUORVEX_ALSA_DEVICE", name, 1); }

std::vector<int16_t> samples(const std::vector<uint8_t>& raw) {
    std::vector<int16_t> s(raw.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
    return s;
}

class Mci : public ::testing::Test {
  protected:
    void TearDown() override {
        send("close MediaFile");
        send("close Other");
    }
    std::string midi() {
        const std::string path = gDir->file("song.mid");
        writeFile(path, tempoChangeSong());
        return path;
    }
    void openMidi() {
        ASSERT_EQ(send("open \"" + midi() + "\" type sequencer alias MediaFile"), 0);
        ASSERT_EQ(send("set MediaFile time format ms"), 0);
    }
};

TEST_F(Mci, ErrorsOfEachKind) {
    const std::string song = midi();
    const std::string text = gDir->file("notes.txt");
    writeFile(text, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(send("close MediaFile"), MCI_ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send("stop MediaFile"), MCI_ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send("status MediaFile mode"), MCI_ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send("open \"" + gDir->file("missing.mid") + "\" type sequencer alias MediaFile"),
              MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("open \"" + gDir->path + "\" alias MediaFile"), MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("open \"" + text + "\" type sequencer alias MediaFile"), MCI_ERR_INVALID_FILE);
    EXPECT_EQ(send("open \"" + text + "\" alias MediaFile"), MCI_ERR_INVALID_FILE);
    EXPECT_EQ(send("open \"/nonexistent/drive/Track01.cda\" alias MediaFile"),
              MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("open \"" + song + "\" alias MediaFile"), 0);  // MIDI by content
    EXPECT_EQ(send("open \"" + song + "\" type sequencer alias MEDIAFILE"),
              MCI_ERR_DUPLICATE_ALIAS);
    EXPECT_EQ(send("status MediaFile length track 1"), MCI_ERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(send("play MediaFile from 2501"), MCI_ERR_OUTOFRANGE);
    EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send("rewind MediaFile"), MCI_ERR_UNRECOGNIZED_COMMAND);

    // Replies are cut to the buffer; on an error the reply is emptied.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(mciSendString("status MediaFile length", small, 3), 0);
    EXPECT_STREQ(small, "25");
    EXPECT_EQ(mciSendString("status MediaFile length", nullptr, 0), 0);
    char buf[16] = "junk";
    EXPECT_EQ(mciSendString("status MediaFile volume", buf, sizeof buf),
              MCI_ERR_UNRECOGNIZED_KEYWORD);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(mciSendString("stop mediafile", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(send("close MediaFile"), 0);
    EXPECT_EQ(send("close MediaFile"), MCI_ERR_INVALID_DEVICE_NAME);
}

TEST_F(Mci, PathTextNeverChangesTheCommand) {
    // A file whose name holds quotes, blanks and keywords opens as named.
    const std::string tricky = gDir->file("a \"b\" type sequencer alias Other\".mid");
    writeFile(tricky, tempoChangeSong());
    EXPECT_EQ(send("open \"" + tricky + "\" alias MediaFile"), 0);
    EXPECT_EQ(ask("length"), "2500");
    EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send("close MediaFile"), 0);
    // The same text with the file absent is a missing file, not another open.
    EXPECT_EQ(send("open \"" + gDir->file("x\" alias Other") + "\" alias MediaFile"),
              MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
}

// mciOpenFile takes the path as data: names no command text can carry
// (a quote at the end, a line break) open as named, under the alias given.
TEST_F(Mci, OpenFileTakesAnyPathAsData) {
    const char* names[] = {"plain.mid", "a \"b\" type sequencer alias Other\".mid",
                           "ends in a quote\"", "line\nbreak.mid", " blank first.mid",
                           "\"\"", "alias Other"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = gDir->file(name);
        writeFile(path, tempoChangeSong());
        for (int sequencer : {0, 1}) {
            ASSERT_EQ(mciOpenFile(path.c_str(), sequencer, "MediaFile"), 0);
            EXPECT_EQ(ask("length"), "2500");
            EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
            EXPECT_EQ(send("close MediaFile"), 0);
        }
        // The command text reads the same names (first to last quote).
        ASSERT_EQ(send("open \"" + path + "\" type sequencer alias MediaFile"), 0);
        EXPECT_EQ(ask("length"), "2500");
        EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
        EXPECT_EQ(send("close MediaFile"), 0);
    }
    const std::string song = gDir->file("plain.mid");
    EXPECT_EQ(mciOpenFile(gDir->file("missing.mid").c_str(), 0, "MediaFile"),
              MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(mciOpenFile("", 0, "MediaFile"), MCI_ERR_FILENAME_REQUIRED);
    EXPECT_EQ(mciOpenFile(nullptr, 0, "MediaFile"), MCI_ERR_FILENAME_REQUIRED);
    EXPECT_EQ(mciOpenFile(song.c_str(), 0, ""), MCI_ERR_MISSING_DEVICE_NAME);
    EXPECT_EQ(mciOpenFile(song.c_str(), 0, "two words"), MCI_ERR_MISSING_DEVICE_NAME);
    EXPECT_EQ(mciOpenFile(song.c_str(), 0, nullptr), MCI_ERR_MISSING_DEVICE_NAME);
    ASSERT_EQ(mciOpenFile(song.c_str(), 0, "MediaFile"), 0);
    EXPECT_EQ(mciOpenFile(song.c_str(), 0, "mediafile"), MCI_ERR_DUPLICATE_ALIAS);
    EXPECT_EQ(send("close MediaFile"), 0);
    // Not MIDI as a sequencer; a FIFO is no file to open.
    const std::string wave = gDir->file("tone.wav");
    writeFile(wave, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    EXPECT_EQ(mciOpenFile(wave.c_str(), 1, "MediaFile"), MCI_ERR_INVALID_FILE);
    const std::string fifo = gDir->file("fifo.mid");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(mciOpenFile(fifo.c_str(), 1, "MediaFile"), MCI_ERR_FILE_NOT_FOUND);
}

TEST_F(Mci, MidiPlaysToTheEndIntoACapture) {
    useDevice("qtest_fast");
    openMidi();
    EXPECT_EQ(askMs("length"), kTempoChangeSongMs);
    EXPECT_EQ(ask("mode"), "stopped");
    EXPECT_EQ(askMs("position"), 0);
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(askMs("position"), kTempoChangeSongMs);
    const std::vector<int16_t> pcm = samples(readFile(gAlsa.fastPath));
    EXPECT_EQ(pcm.size(), size_t(kTempoChangeSongMs * 441 / 10 * 2));
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);

    // A seek plays the rest only.
    ASSERT_EQ(send("play MediaFile from  1000"), 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(readFile(gAlsa.fastPath).size(), size_t(1500 * 441 / 10 * 4));
}

TEST_F(Mci, MidiPauseResumeAndSeekInRealTime) {
    useDevice("qtest_quick");  // 4x real time
    openMidi();
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    EXPECT_EQ(ask("mode"), "playing");
    ASSERT_TRUE(waitFor([] { return askMs("position") >= 400; }));
    EXPECT_LT(askMs("position"), 2000);
    ASSERT_EQ(send("pause MediaFile"), 0);
    EXPECT_EQ(ask("mode"), "paused");
    const int64_t paused = askMs("position");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(askMs("position"), paused);
    ASSERT_EQ(send("play MediaFile"), 0);
    EXPECT_EQ(ask("mode"), "playing");
    ASSERT_TRUE(waitFor([&] { return askMs("position") > paused; }));
    ASSERT_EQ(send("play MediaFile from 2000"), 0);
    const int64_t afterSeek = askMs("position");
    EXPECT_GE(afterSeek, 2000);
    EXPECT_LT(afterSeek, 2300);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(askMs("position"), kTempoChangeSongMs);
}

}  // namespace

namespace {

// Float samples that are whole multiples of 1/32768 convert exactly.
std::vector<float> rampSamples(int frames) {
    std::vector<float> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(float((i * 37) % 60000 - 30000) / 32768.0f);
        v.push_back(float(-((i * 53) % 50000 - 25000)) / 32768.0f);
    }
    return v;
}

TEST_F(Mci, FloatWaveIsByteExactAndSeeksToTheFrame) {
    useDevice("qtest_fast");
    const std::vector<float> f = rampSamples(44100);
    // A relative name that looks like an FFmpeg protocol or URL is a file.
    const std::string name = "concat:float #1 ?a=%20|x.wav";
    writeFile(gDir->file(name), floatWave(44100, f));
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(gDir->path.c_str()), 0);
    const int opened = send("open \"" + name + "\" alias MediaFile");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(opened, 0);
    EXPECT_EQ(askMs("length"), 1000);
    for (int from : {0, 500, 999}) {
        SCOPED_TRACE(from);
        ASSERT_EQ(send("play MediaFile from " + std::to_string(from)), 0);
        ASSERT_TRUE(waitStopped());
        EXPECT_EQ(askMs("position"), 1000);
        const std::vector<int16_t> got = samples(readFile(gAlsa.fastPath));
        const size_t first = size_t(from) * 441 / 10 * 2;
        ASSERT_EQ(got.size(), f.size() - first);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], int16_t(std::lrint(f[first + i] * 32768.0f)))
                << "sample " << first + i;
    }
}

TEST_F(Mci, WaveCodingsTheDecoderRejectsPlayThroughFfmpeg) {
    useDevice("qtest_fast");
    struct Case {
        const char* name;
        const char* args;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"alaw.wav", "-ar 8000 -ac 1 -c:a pcm_alaw", 8000, 1},
        {"mulaw.wav", "-ar 8000 -ac 1 -c:a pcm_mulaw", 8000, 1},
        {"adpcm.wav", "-ar 22050 -ac 2 -c:a adpcm_ms", 22050, 2},
        {"f64.wav", "-ar 48000 -ac 2 -c:a pcm_f64le", 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = gDir->file(c.name);
        ASSERT_EQ(runShell(std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                       "sine=frequency=440:sample_rate=48000:duration=1.5 ") +
                           c.args + " '" + path + "'"),
                  0);
        ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
        const int64_t len = askMs("length");
        EXPECT_NEAR(double(len), 1500, 30);
        ASSERT_EQ(send("play MediaFile from 0"), 0);
        ASSERT_TRUE(waitStopped());
        const size_t frames = readFile(gAlsa.fastPath).size() / 2 / size_t(c.channels);
        EXPECT_NEAR(double(frames), 1.5 * c.rate, c.rate * 0.03);
        EXPECT_EQ(send("close MediaFile"), 0);
    }
}

TEST_F(Mci, WmaLengthPositionPauseResumeSeekAndEnd) {
    const std::string path = gDir->file("tone.wma");
    ASSERT_EQ(runShell("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                       "sine=frequency=440:sample_rate=44100:duration=3 "
                       "-ac 2 -c:a wmav2 -b:a 128k '" +
                       path + "'"),
              0);
    ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
    ASSERT_EQ(send("set MediaFile time format ms"), 0);
    const int64_t len = askMs("length");
    EXPECT_GE(len, 3000);
    EXPECT_LE(len, 3100);

    useDevice("qtest_quick");  // 4x real time
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    ASSERT_TRUE(waitFor([] { return askMs("position") >= 300; }));
    ASSERT_EQ(send("pause MediaFile"), 0);
    EXPECT_EQ(ask("mode"), "paused");
    const int64_t paused = askMs("position");
    EXPECT_LT(paused, 2500);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(askMs("position"), paused);
    ASSERT_EQ(send("play MediaFile"), 0);
    ASSERT_TRUE(waitFor([&] { return askMs("position") > paused + 100; }));
    ASSERT_EQ(send("play MediaFile from 2500"), 0);
    EXPECT_EQ(ask("mode"), "playing");
    EXPECT_GE(askMs("position"), 2500);
    ASSERT_TRUE(waitStopped());
    EXPECT_NEAR(double(askMs("position")), 3000, 60);

    // The seek lands on the frame, to the 1 ms resolution of ASF time
    // stamps: the capture holds what follows 2000 ms.
    useDevice("qtest_fast");
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    ASSERT_TRUE(waitStopped());
    const std::vector<int16_t> whole = samples(readFile(gAlsa.fastPath));
    ASSERT_EQ(send("play MediaFile from 2000"), 0);
    ASSERT_TRUE(waitStopped());
    const std::vector<int16_t> tail = samples(readFile(gAlsa.fastPath));
    ASSERT_LT(tail.size(), whole.size());
    const size_t offset = whole.size() - tail.size();
    EXPECT_NEAR(double(offset), 2000 * 44.1 * 2, 44 * 2);
    // Decoding restarts at a packet before the target, so allow codec noise
    // in the first block only.
    size_t differ = 0;
    for (size_t i = 0; i < tail.size(); ++i) differ += std::abs(whole[offset + i] - tail[i]) > 64;
    EXPECT_LT(differ, 2 * 2048u);
}

}  // namespace

namespace {

// A two-track audio disc image: track 1 is 100 sectors (1333 ms), track 2
// 113 sectors, filled with a pseudo-random pattern.
struct DiscImage {
    std::string cue;
    std::vector<uint8_t> bin;
    explicit DiscImage(const std::string& dir, const std::string& track1Mode = "AUDIO") {
        bin.resize(size_t(213) * 2352);
        uint32_t x = 12345;
        for (uint8_t& b : bin) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 16);
        }
        writeFile(dir + "/disc.bin", bin);
        cue = dir + "/disc.cue";
        const std::string text =
            "FILE \"disc.bin\" BINARY\n  TRACK 01 " + track1Mode +
            "\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:25\n";
        writeFile(cue, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> fromSector(int s) const {
        return {bin.begin() + long(s) * 2352, bin.end()};
    }
};

TEST_F(Mci, CdImageTrackTable) {
    const DiscImage disc(gDir->path);
    const auto tracks = quorvex::mci::cdTracks(disc.cue);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].name, "Track01.cda");
    EXPECT_EQ(tracks[1].name, "Track02.cda");
    EXPECT_EQ(tracks[1].path, disc.cue + "/Track02.cda");
    EXPECT_EQ(tracks[0].startMs, 0);
    EXPECT_EQ(tracks[0].lengthMs, 1333);
    EXPECT_EQ(tracks[1].startMs, 1333);
    EXPECT_EQ(tracks[1].lengthMs, 1506);

    EXPECT_TRUE(quorvex::mci::cdTrackExists(disc.cue + "/Track02.cda"));
    EXPECT_TRUE(quorvex::mci::cdTrackExists(disc.cue + "/track01.CDA"));
    EXPECT_FALSE(quorvex::mci::cdTrackExists(disc.cue + "/Track03.cda"));
    EXPECT_FALSE(quorvex::mci::cdTrackExists(disc.cue + "/Track2.cda"));
    EXPECT_FALSE(quorvex::mci::cdTrackExists(gDir->file("none.cue/Track01.cda")));
    EXPECT_TRUE(quorvex::mci::cdTracks(gDir->file("none.cue")).empty());
    EXPECT_TRUE(quorvex::mci::cdTracks("/dev/null").empty());

    // Eject leaves images and missing devices alone; listing drives works
    // without any drive.
    quorvex::mci::cdEject(disc.cue);
    quorvex::mci::cdEject(gDir->file("sr9"));
    quorvex::mci::cdEject("");
    for (const std::string& d : quorvex::mci::cdDrives()) EXPECT_FALSE(d.empty());
    EXPECT_EQ(quorvex::mci::cdTracks(disc.cue).size(), 2u);

    // A data track is no track entry and cannot be opened.
    TempDir mixed;
    const DiscImage data(mixed.path, "MODE1/2352");
    const auto audioOnly = quorvex::mci::cdTracks(data.cue);
    ASSERT_EQ(audioOnly.size(), 1u);
    EXPECT_EQ(audioOnly[0].number, 2);
    EXPECT_EQ(send("open \"" + data.cue + "/Track01.cda\" alias MediaFile"),
              MCI_ERR_FILE_NOT_FOUND);
}

// Sheets whose track numbers libcdio 2.1's BIN/CUE driver places outside
// its tables (read and write out of bounds, or a crash) are refused before
// it sees them, as an image that cannot be read; sheets of the usual shape
// still open.
TEST_F(Mci, CueSheetsTheDriverMisplacesAreRefused) {
    TempDir dir;
    writeFile(dir.path + "/disc.bin", std::vector<uint8_t>(size_t(120) * 2352, 0x11));
    std::string many = "FILE \"disc.bin\" BINARY\n";
    for (int t = 1; t <= 99; ++t) {
        const std::string n = (t < 10 ? "0" : "") + std::to_string(t);
        // Track t starts at sector t - 1 (00:SS:FF, 75 sectors a second).
        const int sector = t - 1;
        many += "TRACK " + n + " AUDIO\nTITLE \"t\"\nINDEX 01 00:0" + std::to_string(sector / 75) + ":" +
                std::to_string(100 + sector % 75).substr(1) + "\n";
    }
    std::string tooLong = "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nREM " +
                          std::string(4091, 'x') + "TRACK 99 AUDIO\nTITLE \"x\"\n";
    const struct {
        const char* name;
        std::string text;
        size_t tracks;  // 0: refused
    } cases[] = {
        {"high first number (46 bytes)", "TRACK 99 AUDIO\nINDEX 01 00:00:00\nTRACK 9 AUDIO\n", 0},
        {"high first number, CD-Text", "FILE \"disc.bin\" BINARY\nTRACK 99 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n", 0},
        {"out of order",
         "FILE \"disc.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:00:05\n", 0},
        {"a number skipped",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:00:05\n", 0},
        {"a number repeated",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:00:05\n", 0},
        {"a hundred tracks", many + "TRACK 100 AUDIO\nINDEX 01 00:01:30\n", 0},
        {"a number that is no number", "FILE \"disc.bin\" BINARY\nTRACK +1 AUDIO\nINDEX 01 00:00:00\n", 0},
        {"a line the driver reads in two", tooLong, 0},
        {"a NUL byte", std::string("FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n\0TRACK 07 AUDIO\n", 70), 0},
        {"no track", "FILE \"disc.bin\" BINARY\nREM nothing\n", 0},
        {"99 tracks with CD-Text", many, 99},
        {"CR LF, indented, REM naming a track",
         "REM TRACK 07 AUDIO\r\nFILE \"disc.bin\" BINARY\r\n  TRACK 1 AUDIO\r\n    INDEX 01 00:00:00\r\n"
         "\tTRACK 002 AUDIO\r\n    INDEX 01 00:00:10\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cue = dir.path + "/disc.cue";
        writeFile(cue, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        EXPECT_EQ(quorvex::mci::cdTracks(cue).size(), c.tracks);
        EXPECT_EQ(send("open \"" + cue + "/Track01.cda\" alias MediaFile"),
                  c.tracks ? 0 : MCI_ERR_INVALID_FILE);
        send("close MediaFile");
    }
}

TEST_F(Mci, CdTrackPlaysByteExactFromItsStart) {
    useDevice("qtest_fast");
    const DiscImage disc(gDir->path);
    ASSERT_EQ(send("open \"" + disc.cue + "/Track02.cda\" alias MediaFile"), 0);
    ASSERT_EQ(send("set MediaFile time format ms"), 0);
    EXPECT_EQ(ask("position track 02"), "1333");
    EXPECT_EQ(ask("length track  2"), "1506");
    EXPECT_EQ(ask("length track 1"), "1333");
    EXPECT_EQ(ask("position"), "1333");  // opened at its track
    EXPECT_EQ(ask("length"), "2840");
    EXPECT_EQ(send("status MediaFile position track 03"), MCI_ERR_OUTOFRANGE);
    EXPECT_EQ(send("status MediaFile length track 0"), MCI_ERR_OUTOFRANGE);

    // The start as replied (1333 ms) is the first sector of track 2; the
    // player's whole-second start (1000 ms) is sector 75.
    for (const auto& [from, sector] :
         {std::pair<int, int>{1333, 100}, {1000, 75}, {0, 0}, {1334, 101}}) {
        SCOPED_TRACE(from);
        ASSERT_EQ(send("play MediaFile from " + std::to_string(from)), 0);
        ASSERT_TRUE(waitStopped());
        EXPECT_EQ(ask("position"), "2840");
        EXPECT_TRUE(readFile(gAlsa.fastPath) == disc.fromSector(sector));
    }

    EXPECT_EQ(send("open \"" + disc.cue + "/Track03.cda\" alias Other"), MCI_ERR_FILE_NOT_FOUND);
    const std::string junk = gDir->file("junk.cue");
    writeFile(junk, {'n', 'o', 'n', 's', 'e', 'n', 's', 'e'});
    EXPECT_EQ(send("open \"" + junk + "/Track01.cda\" alias Other"), MCI_ERR_INVALID_FILE);
}

// Holds the qtest device's lock as another program would.
struct DeviceHolder {
    int fd = -1;
    bool tryLock() {
        fd = ::open(gAlsa.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        release();
        return false;
    }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~DeviceHolder() { release(); }
};

TEST_F(Mci, BusyDeviceAnswers337AndStopReleasesTheDevice) {
    useDevice("qtest_paced");
    const std::string path = gDir->file("busy.wav");
    writeFile(path, floatWave(44100, rampSamples(44100 * 2)));
    ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
    {
        DeviceHolder other;
        ASSERT_TRUE(other.tryLock());
        EXPECT_EQ(send("play MediaFile from 0"), MCI_ERR_DEVICE_BUSY);
        EXPECT_EQ(ask("mode"), "stopped");
        EXPECT_EQ(send("play MediaFile from 0"), MCI_ERR_DEVICE_BUSY);
    }
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    EXPECT_EQ(ask("mode"), "playing");
    DeviceHolder probe;
    EXPECT_FALSE(probe.tryLock());
    ASSERT_EQ(send("pause MediaFile"), 0);
    EXPECT_FALSE(probe.tryLock());  // a pause keeps the device
    ASSERT_EQ(send("stop MediaFile"), 0);
    EXPECT_TRUE(probe.tryLock());
    probe.release();

    // The end of the media releases it too.
    useDevice("qtest_quick");
    ASSERT_EQ(send("play MediaFile from 1500"), 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(ask("position"), "2000");
    EXPECT_TRUE(probe.tryLock());
    probe.release();

    // A tail shorter than the device buffer is played, not left waiting for
    // the buffer to fill: it ends well before the 1 s give-up time.
    useDevice("qtest_paced");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(send("play MediaFile from 1950"), 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    EXPECT_EQ(ask("position"), "2000");
    EXPECT_TRUE(probe.tryLock());
}

TEST_F(Mci, PositionIsWhatIsAudible) {
    useDevice("qtest_latency");  // the device is 1000 ms late
    const std::string path = gDir->file("late.wav");
    writeFile(path, floatWave(44100, rampSamples(22050)));
    ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ask("mode"), "playing");
    EXPECT_LT(askMs("position"), 150);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(ask("position"), "500");
}

}  // namespace

namespace {

TEST_F(Mci, DamagedMediaNeverCrash) {
    useDevice("qtest_fast");
    // Garbage under every name the program opens.
    std::vector<uint8_t> junk(5000);
    uint32_t x = 7;
    for (uint8_t& b : junk) b = uint8_t((x = x * 69069u + 1u) >> 24);
    for (const char* name : {"junk.wma", "junk.wav", "junk.mid", "junk.rmi"}) {
        SCOPED_TRACE(name);
        writeFile(gDir->file(name), junk);
        EXPECT_NE(send("open \"" + gDir->file(name) + "\" alias MediaFile"), 0);
        EXPECT_EQ(send("status MediaFile mode"), MCI_ERR_INVALID_DEVICE_NAME);
    }
    // Cut-off files play what they hold and end.
    const std::string wma = gDir->file("cut.wma");
    ASSERT_EQ(
        runShell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=2 -c:a wmav2 '" +
                 wma + "'"),
        0);
    std::vector<uint8_t> data = readFile(wma);
    data.resize(data.size() / 2);
    writeFile(wma, data);
    std::vector<uint8_t> song = tempoChangeSong();
    song.resize(song.size() - 20);
    writeFile(gDir->file("cut.mid"), song);
    for (const std::string& path : {wma, gDir->file("cut.mid")}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
        ASSERT_EQ(send("play MediaFile from 0"), 0);
        ASSERT_TRUE(waitStopped());
        EXPECT_EQ(send("close MediaFile"), 0);
    }
}

TEST_F(Mci, ReadFailureDuringPlayIsNotReady) {
    useDevice("qtest_quick");
    const DiscImage disc(gDir->path);
    ASSERT_EQ(send("open \"" + disc.cue + "/Track01.cda\" alias MediaFile"), 0);
    ASSERT_EQ(::truncate((gDir->path + "/disc.bin").c_str(), 2352 * 20), 0);  // the disc goes bad
    ASSERT_EQ(send("play MediaFile from 0"), 0);
    ASSERT_TRUE(waitFor([] { return ask("mode") == "not ready"; }));
    EXPECT_LE(askMs("position"), 20 * 1000 / 75);
    DeviceHolder probe;
    ASSERT_EQ(send("stop MediaFile"), 0);
    EXPECT_EQ(ask("mode"), "stopped");
    EXPECT_TRUE(probe.tryLock());
}

}  // namespace

namespace {

int peak(const std::vector<int16_t>& pcm, size_t fromFrame, size_t toFrame) {
    int p = 0;
    for (size_t i = fromFrame * 2; i < std::min(pcm.size(), toFrame * 2); ++i)
        p = std::max(p, std::abs(int(pcm[i])));
    return p;
}

TEST_F(Mci, MidiSeekRestoresTheControllersBeforeTheTarget) {
    useDevice("qtest_fast");
    // 120 bpm, 480 ticks per quarter: volume 0 until 1 s, then full; a short
    // note every 250 ms.
    TrackBuilder t;
    t.event(0, {0xc0, 0x00}).event(0, {0xb0, 0x07, 0x00});
    for (int i = 0; i < 16; ++i) {
        if (i == 4) t.event(0, {0xb0, 0x07, 0x7f});
        t.event(0, {0x90, 64, 110}).event(120, {0x80, 64, 0}).event(120, {0xb0, 0x0b, 0x7f});
    }
    t.end(0);
    const std::string path = gDir->file("volume.mid");
    writeFile(path, smf(0, 480, {t}));
    ASSERT_EQ(send("open \"" + path + "\" type sequencer alias MediaFile"), 0);
    EXPECT_EQ(askMs("length"), 4000);

    ASSERT_EQ(send("play MediaFile from 500"), 0);
    ASSERT_TRUE(waitStopped());
    std::vector<int16_t> pcm = samples(readFile(gAlsa.fastPath));
    EXPECT_LT(peak(pcm, 0, 22050 - 1000), 50);        // 500..977 ms: volume 0
    EXPECT_GT(peak(pcm, 22050 + 2205, 44100), 1000);  // after 1050 ms: full volume

    ASSERT_EQ(send("play MediaFile from 1200"), 0);
    ASSERT_TRUE(waitStopped());
    pcm = samples(readFile(gAlsa.fastPath));
    EXPECT_GT(peak(pcm, 0, 13230), 1000);  // the first 300 ms are loud
}

TEST_F(Mci, CallsFromManyThreadsAreSerialised) {
    useDevice("qtest_quick");
    const std::string path = gDir->file("threads.wav");
    writeFile(path, floatWave(44100, rampSamples(44100)));
    ASSERT_EQ(send("open \"" + path + "\" alias MediaFile"), 0);
    const char* commands[] = {"play MediaFile from 0",   "status MediaFile position",
                              "pause MediaFile",         "play MediaFile",
                              "status MediaFile mode",   "stop MediaFile",
                              "play MediaFile from 700", "status MediaFile length"};
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n) {
        threads.emplace_back([&commands, n] {
            for (int i = 0; i < 60; ++i) {
                char reply[64];
                const int r = mciSendString(commands[(i * 3 + n) % 8], reply, sizeof reply);
                EXPECT_TRUE(r == 0 || r == MCI_ERR_DEVICE_BUSY) << r;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(send("play MediaFile from 900"), 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(askMs("position"), 1000);
}

}  // namespace
