// The real decoder: libvbmp3.so loaded with dlopen, every call resolved
// once at load. A call whose symbol the library lacks fails with its error
// result (0, or -1 for getFileType) without calling anything.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/decoder.h"

namespace quorvex::platform {

class Vbmp3Decoder final : public Decoder {
  public:
    // Loads the library file; nullptr when the file is missing or cannot be
    // loaded (the reason goes to *error when given).
    static std::unique_ptr<Vbmp3Decoder> Load(const QString& libraryPath, QString* error = nullptr);
    ~Vbmp3Decoder() override;

    // The calls of vbmp3.h this library does not export.
    QStringList missingSymbols() const;

    int32_t init() override;
    int32_t free() override;
    int32_t close() override;
    int32_t getLastErrorNo() override;
    int32_t getFileType(const QString& path) override;
    int32_t open(const QString& path, InputInfo* info) override;
    int32_t play() override;
    int32_t stop() override;
    int32_t pause() override;
    int32_t restart() override;
    int32_t seek(int32_t sec) override;
    int32_t getState(int32_t* sec) override;
    int32_t queueNext(const QString& path, InputInfo* info) override;
    int32_t getTrackNumber() override;
    int32_t openSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) override;
    int32_t queueNextSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) override;
    int32_t setPitch(int32_t percent) override;
    int32_t setStepPitch(int32_t step, int32_t base) override;
    int32_t setVbmp3Option(const int32_t opt[4]) override;
    int32_t setDecodeOption(const int32_t opt[3]) override;
    int32_t setEqualizer(const int32_t* bands) override;
    int32_t reload() override;
    int32_t getWave(int32_t* left, int32_t* right) override;
    int32_t getSpectrum(int32_t* left, int32_t* right) override;
    int32_t setFftWindow(int32_t index) override;
    int32_t setKaraokeUse(int32_t on) override;
    int32_t setNotTagLyricsLine(int32_t keep) override;
    int32_t useAtMarkTag(int32_t on) override;
    int32_t setSeekPlay(int32_t on) override;
    int32_t getTagInfo(TagInfo* tag) override;
    int32_t setTagInfo(const QString& path, const TagInfo* tag, int32_t a, int32_t b) override;
    int32_t getFileInfo(const QString& path, TagInfo* tag, MpegInfo* info) override;
    int32_t getMpegInfo(MpegInfo* info) override;
    int32_t getListInfoExVB(const QString& path, SiInfo* si) override;
    int32_t setListInfoExVB(const QString& path, const SiInfo* si) override;
    int32_t changeRmp(const QString& path) override;
    int32_t changeMp3(const QString& path) override;
    int32_t getGenre(int32_t number, char* name, int32_t size) override;
    int32_t getTagText(const QString& path, int32_t kind, int32_t field, char* text,
                       int32_t size) override;
    int32_t setTagText(const QString& path, const TagInfo* tag, const char* const* texts, int32_t a,
                       int32_t b) override;
    int32_t setListText(const QString& path, const SiInfo* si, const char* const* texts) override;
    int32_t getAudioFormat(const QString& path, AudioFormat* format) override;
    int32_t getPicture(const QString& path, char* data, int32_t size, char* mime,
                       int32_t mimeSize) override;
    int32_t setPicture(const QString& path, const char* data, int32_t size) override;
    int32_t clearLyrics() override;
    int32_t setLyricsFile(const QString& path) override;
    int32_t checkTimeTag() override;
    int32_t readLyrics3Data() override;
    int32_t getFileLyrics3InfoVB(const QString& path, Lyrics3Info* info, char* text, char* buf2,
                                 char* buf3) override;
    int32_t getLyrics2(LyricsLines* lines) override;
    int32_t getLyricsText(LyricsLines* lines, char* texts, int32_t size) override;
    int32_t decodeWave(const QString& dst) override;
    int32_t playDecodeWave(const QString& dst) override;
    int32_t encodeOpen(const QString& src, EncodeInfo* info) override;
    int32_t encodeStart(const QString& dst) override;
    int32_t encodeStop() override;
    int32_t getEncodeState(int32_t* pos, int32_t* other) override;
    int32_t setOutputDevice(const QString& id) override;
    int32_t getOutputFallbacks() override;
    int32_t setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback) override;
    int32_t getReplayGain(const QString& path, ReplayGainInfo* info) override;
    int32_t setReplayGain(const QString& path, const ReplayGainInfo* info) override;
    int32_t analyzeLoudness(const QStringList& paths, bool album, ReplayGainInfo* out, int32_t* progress,
                            const int32_t* cancel) override;

    struct Symbols;

  private:
    Vbmp3Decoder(void* handle, std::unique_ptr<Symbols> symbols);
    int32_t Logged(int32_t result, const char* call, const QString& path = {});
    void* handle_;
    std::unique_ptr<Symbols> sym_;
};

}  // namespace quorvex::platform
