// mciSendString through libmci.so: errors, MIDI, FFmpeg and CD playback into
// the qtest ALSA devices (captures, real-time pacing, exclusive lock).
#include "cd_drives.h"
#include "mci.h"

#include "alsa_test_config.h"
#include "mci_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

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
    EXPECT_EQ(send("open \"/nonexistent/drive/Track01.cda\" alias MediaFile"), MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("open \"" + song + "\" alias MediaFile"), 0);  // MIDI by content
    EXPECT_EQ(send("open \"" + song + "\" type sequencer alias MEDIAFILE"), MCI_ERR_DUPLICATE_ALIAS);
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
    EXPECT_EQ(mciSendString("status MediaFile volume", buf, sizeof buf), MCI_ERR_UNRECOGNIZED_KEYWORD);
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
    EXPECT_EQ(send("open \"" + gDir->file("x\" alias Other") + "\" alias MediaFile"), MCI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(send("status Other mode"), MCI_ERR_INVALID_DEVICE_NAME);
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
