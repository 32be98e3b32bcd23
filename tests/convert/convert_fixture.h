// A converter over the player with the real decoder library, a recording
// shell and a fake main view; files are made in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <memory>
#include <ostream>

#include "convert/converter.h"
#include "player/player.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorvex::testing {

// Records what the dialogs were asked.
class RecordingShell : public fakes::FakeShell {
  public:
    QStringList asked;  // "open|title|folder|filter" or "save|title|path|filter"
    QString openFileDialog(const QString& title, const QString& folder,
                           const QString& filter) override {
        asked << "open|" + title + '|' + folder + '|' + filter;
        return openAnswer;
    }
    QString saveFileDialog(const QString& title, const QString& path,
                           const QString& filter) override {
        asked << "save|" + title + '|' + path + '|' + filter;
        return saveAnswer;
    }
};

// A 16-bit PCM WAVE of a 440 Hz tone.
inline bool WriteToneWave(const QString& path, double seconds, int rate = 44100,
                          int channels = 2) {
    const int64_t frames = static_cast<int64_t>(seconds * rate);
    QByteArray data;
    data.reserve(static_cast<int>(frames * channels * 2));
    for (int64_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(
            0.4 * 32767 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate)));
        for (int c = 0; c < channels; ++c) {
            data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
    }
    auto le = [](QByteArray& b, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.append(char((v >> (8 * k)) & 0xFF));
    };
    QByteArray h("RIFF");
    le(h, 36 + data.size(), 4);
    h.append("WAVEfmt ");
    le(h, 16, 4);
    le(h, 1, 2);
    le(h, channels, 2);
    le(h, rate, 4);
    le(h, rate * channels * 2, 4);
    le(h, channels * 2, 2);
    le(h, 16, 2);
    h.append("data");
    le(h, data.size(), 4);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h + data) == h.size() + data.size();
}

class ConverterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        QString why;
        decoder = LoadRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        decoder->init();
        player = std::make_unique<player::Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [this] {
            if (onEvents) onEvents();
        };
        QObject::connect(player.get(), &player::Player::folderContentsChanged,
                         [this] { ++folderRefreshes; });
        converter = std::make_unique<convert::Converter>(*player, shell);
        // As the attachment connects them.
        QObject::connect(player.get(), &player::Player::conversionDecoded,
                         [this] { converter->DecodingDone(); });
        player->hooks().ticks.EncodeProgress = [this] { converter->EncodeProgressTick(); };
        converter->Load();
    }
    void TearDown() override {
        if (!decoder) return;
        decoder->encodeStop();
        decoder->close();
        decoder->free();
    }

    QString Path(const QString& name) const { return dir.path() + '/' + name; }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // The dialogs answer these paths; then the conversion starts.
    void Choose(const QString& source, const QString& destination = QString()) {
        shell.openAnswer = source;
        converter->ClickSource();
        if (!destination.isEmpty()) {
            shell.saveAnswer = destination;
            converter->ClickDestination();
        }
    }
    const convert::ConverterControls& C() const { return converter->controls(); }
    int16_t State() const { return player->state().PlayState; }

    // Decoding: waits for the library to finish, then runs the monitor.
    void FinishDecoding() {
        QDeadlineTimer deadline(30000);
        while (decoder->getState(nullptr) != 0 && !deadline.hasExpired()) QThread::msleep(2);
        player->PlaybackMonitorTick();
    }
    // FraunhoferIIS: Timer7 ticks until the converter is idle.
    void FinishEncoding() {
        QDeadlineTimer deadline(30000);
        while (converter->running() == convert::Running::Fraunhofer && !deadline.hasExpired()) {
            QThread::msleep(2);
            converter->EncodeProgressTick();
        }
    }

    QTemporaryDir dir;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    std::unique_ptr<player::Player> player;
    RecordingShell shell;
    std::unique_ptr<convert::Converter> converter;
    std::function<void()> onEvents;
    int folderRefreshes = 0;
};

}  // namespace quorvex::testing
