// A scripted decoder for in-process tests: every call is logged by name
// (with its arguments where they matter) and answers from the script.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <map>

#include "platform/decoder.h"

namespace quorvex::fakes {

struct FakeTrack {
    int32_t fileType = 0;  // vbmp3_getFileType result
    bool opens = true;
    QByteArray title, artist;
    int32_t bitRate = 128, sampleRate = 44100, totalSec = 60;
};

class FakeDecoder : public platform::Decoder {
  public:
    // Files the decoder knows; any other path types -1 and fails to open.
    std::map<QString, FakeTrack> tracks;
    // play() results in order (then 1); lastError answers after a failure.
    std::deque<std::pair<int32_t, int32_t>> playResults;  // {result, error number}
    // getState results in order (then stateResult); position in statePos.
    std::deque<int32_t> stateResults;
    int32_t stateResult = 1;
    int32_t statePos = 0;
    QStringList calls;
    int32_t lastError = 0;
    bool isOpen = false;
    // The queued file ("" none) and the joins heard; join() plays the
    // boundary as the library does.
    QString queued;
    int32_t trackNumber = 0;
    void join() {
        if (queued.isEmpty()) return;
        queued.clear();
        ++trackNumber;
    }

    int count(const QString& call) const { return calls.filter(call).size(); }

    int32_t init() override { return log("init"), 1; }
    int32_t free() override { return log("free"), 1; }
    int32_t close() override {
        isOpen = false;
        queued.clear();
        trackNumber = 0;
        return log("close"), 1;
    }
    int32_t getLastErrorNo() override { return log("getLastErrorNo"), lastError; }
    int32_t getFileType(const QString& path) override {
        log("getFileType " + path);
        auto it = tracks.find(path);
        return it == tracks.end() ? -1 : it->second.fileType;
    }
    int32_t open(const QString& path, InputInfo* info) override;
    int32_t play() override {
        log("play");
        queued.clear();
        trackNumber = 0;
        if (playResults.empty()) return 1;
        auto [r, e] = playResults.front();
        playResults.pop_front();
        lastError = e;
        return r;
    }
    int32_t stop() override {
        queued.clear();
        return log("stop"), 1;
    }
    int32_t pause() override { return log("pause"), 1; }
    int32_t restart() override { return log("restart"), 1; }
    int32_t seek(int32_t sec) override {
        queued.clear();
        return log("seek " + QString::number(sec)), 1;
    }
    int32_t getState(int32_t* sec) override {
        log("getState");
        if (sec) *sec = statePos;
        if (stateResults.empty()) return stateResult;
        const int32_t r = stateResults.front();
        stateResults.pop_front();
        return r;
    }
    int32_t queueNext(const QString& path, InputInfo* info) override;
    int32_t getTrackNumber() override { return log("getTrackNumber"), trackNumber; }
    // Logged with the span ("openSpan <path> <start> <end>"), then as open
    // and queueNext.
    int32_t openSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) override {
        log(QStringLiteral("openSpan %1 %2 %3").arg(path).arg(start).arg(end));
        return open(path, info);
    }
    int32_t queueNextSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) override {
        log(QStringLiteral("queueNextSpan %1 %2 %3").arg(path).arg(start).arg(end));
        return queueNext(path, info);
    }
    int32_t setPitch(int32_t percent) override {
        return log("setPitch " + QString::number(percent)), 1;
    }
    int32_t setStepPitch(int32_t step, int32_t base) override {
        return log(QStringLiteral("setStepPitch %1 %2").arg(step).arg(base)), 1;
    }
    int32_t setVbmp3Option(const int32_t o[4]) override {
        return log(QStringLiteral("setVbmp3Option %1,%2,%3,%4")
                       .arg(o[0])
                       .arg(o[1])
                       .arg(o[2])
                       .arg(o[3])),
               1;
    }
    int32_t setDecodeOption(const int32_t o[3]) override {
        return log(QStringLiteral("setDecodeOption %1,%2,%3").arg(o[0]).arg(o[1]).arg(o[2])), 1;
    }
    int32_t setEqualizer(const int32_t* bands) override {
        return log(bands ? "setEqualizer on" : "setEqualizer off"), 1;
    }
    int32_t reload() override { return log("reload"), 1; }
    int32_t getWave(int32_t*, int32_t*) override { return log("getWave"), 0; }
    int32_t getSpectrum(int32_t*, int32_t*) override { return log("getSpectrum"), 0; }
    int32_t setFftWindow(int32_t i) override {
        return log("setFftWindow " + QString::number(i)), 1;
    }
    int32_t setKaraokeUse(int32_t on) override {
        return log("setKaraokeUse " + QString::number(on)), 1;
    }
    int32_t setNotTagLyricsLine(int32_t k) override {
        return log("setNotTagLyricsLine " + QString::number(k)), 1;
    }
    int32_t useAtMarkTag(int32_t on) override {
        return log("useAtMarkTag " + QString::number(on)), 1;
    }
    int32_t setSeekPlay(int32_t on) override {
        return log("setSeekPlay " + QString::number(on)), 1;
    }
    int32_t getTagInfo(TagInfo*) override { return log("getTagInfo"), 0; }
    int32_t setTagInfo(const QString&, const TagInfo*, int32_t, int32_t) override {
        return log("setTagInfo"), 0;
    }
    int32_t getFileInfo(const QString&, TagInfo*, MpegInfo*) override {
        return log("getFileInfo"), 0;
    }
    int32_t getMpegInfo(MpegInfo*) override { return log("getMpegInfo"), 0; }
    int32_t getListInfoExVB(const QString&, SiInfo*) override { return log("getListInfoExVB"), 0; }
    int32_t setListInfoExVB(const QString&, const SiInfo*) override {
        return log("setListInfoExVB"), 0;
    }
    int32_t changeRmp(const QString&) override { return log("changeRmp"), 0; }
    int32_t changeMp3(const QString&) override { return log("changeMp3"), 0; }
    int32_t getGenre(int32_t, char* name, int32_t size) override {
        if (name && size > 0) name[0] = 0;
        return log("getGenre"), 0;
    }
    // No whole texts: callers keep the records' fields. The writers put the
    // texts into the records (cut at their widths) and call the record calls.
    int32_t getTagText(const QString&, int32_t, int32_t, char* text, int32_t size) override {
        if (text && size > 0) text[0] = 0;
        return -1;
    }
    int32_t setTagText(const QString& path, const TagInfo* tag, const char* const* texts, int32_t a,
                       int32_t b) override;
    int32_t setListText(const QString& path, const SiInfo* si, const char* const* texts) override;
    int32_t getAudioFormat(const QString&, AudioFormat*) override { return 0; }
    // Pictures by path; setPicture stores (or with no data removes) one
    // unless pictureWrites is false.
    std::map<QString, QByteArray> pictures;
    bool pictureWrites = true;
    int32_t getPicture(const QString& path, char* data, int32_t size, char* mime,
                       int32_t mimeSize) override;
    int32_t setPicture(const QString& path, const char* data, int32_t size) override;
    // The record's lines as the whole texts.
    int32_t getLyricsText(LyricsLines* lines, char* texts, int32_t size) override;
    int32_t clearLyrics() override { return log("clearLyrics"), 1; }
    int32_t setLyricsFile(const QString&) override { return log("setLyricsFile"), 0; }
    int32_t checkTimeTag() override { return log("checkTimeTag"), 0; }
    int32_t readLyrics3Data() override { return log("readLyrics3Data"), 0; }
    int32_t getFileLyrics3InfoVB(const QString&, Lyrics3Info*, char*, char*, char*) override {
        return log("getFileLyrics3InfoVB"), 0;
    }
    int32_t getLyrics2(LyricsLines*) override { return log("getLyrics2"), 0; }
    int32_t decodeWave(const QString&) override { return log("decodeWave"), 0; }
    int32_t playDecodeWave(const QString&) override { return log("playDecodeWave"), 0; }
    int32_t encodeOpen(const QString&, EncodeInfo*) override { return log("encodeOpen"), 0; }
    int32_t encodeStart(const QString&) override { return log("encodeStart"), 0; }
    int32_t encodeStop() override { return log("encodeStop"), 0; }
    int32_t getEncodeState(int32_t*, int32_t*) override { return log("getEncodeState"), 0; }
    // The output device chosen, and the fallbacks the library would count.
    QString outputDevice;
    int32_t outputFallbacks = 0;
    int32_t setOutputDevice(const QString& id) override {
        outputDevice = id;
        return 1;
    }
    int32_t getOutputFallbacks() override { return outputFallbacks; }
    // Kept apart from `calls` (it comes before every open and queue).
    int32_t setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback) override {
        replayGain = {mode, preamp, fallback};
        ++replayGainSets;
        return 1;
    }
    std::array<int32_t, 3> replayGain{};
    int replayGainSets = 0;

  private:
    void log(const QString& call) { calls << call; }
};

}  // namespace quorvex::fakes
