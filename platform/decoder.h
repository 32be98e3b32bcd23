// The decoder library as the program calls it: one method per call of
// libs/vbmp3/vbmp3.h, with the same results and records (see that header for
// every call's contract). Paths are passed as QString and handed over in the
// file system's encoding. UI thread only; no call waits on audio.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vbmp3.h"

namespace quorvex::platform {

// getLyricsText's texts from a filled record: the eight lines, each with
// its NUL, while they fit in size bytes (the rest zero).
inline void RecordLinesAsTexts(const LyricsLines* lines, char* texts, int32_t size) {
    if (texts && size > 0) std::memset(texts, 0, static_cast<size_t>(size));
    for (int k = 0, at = 0; lines && texts && k < 8 && at < size; ++k) {
        const int n = static_cast<int>(strnlen(lines->line[k], sizeof lines->line[k]));
        const int take = std::min(n, size - at - 1);
        std::memcpy(texts + at, lines->line[k], static_cast<size_t>(std::max(take, 0)));
        at += take + 1;
    }
}

class Decoder;

// The bytes of the file's cover picture (empty when it has none), its type
// into *mime when given.
QByteArray ReadPicture(Decoder& decoder, const QString& path, QString* mime = nullptr);

class Decoder {
  public:
    virtual ~Decoder() = default;

    // Life.
    virtual int32_t init() = 0;
    virtual int32_t free() = 0;
    virtual int32_t close() = 0;
    virtual int32_t getLastErrorNo() = 0;

    // Files and transport.
    virtual int32_t getFileType(const QString& path) = 0;
    virtual int32_t open(const QString& path, InputInfo* info) = 0;
    virtual int32_t play() = 0;
    virtual int32_t stop() = 0;
    virtual int32_t pause() = 0;
    virtual int32_t restart() = 0;
    virtual int32_t seek(int32_t sec) = 0;
    virtual int32_t getState(int32_t* sec) = 0;
    // The file that follows the playing one without a gap (an empty path
    // drops it), and the joins heard since play (vbmp3_queueNext,
    // vbmp3_getTrackNumber).
    virtual int32_t queueNext(const QString& path, InputInfo* info) = 0;
    virtual int32_t getTrackNumber() = 0;
    // One track of a file holding several: CD frames (1/75 s) from start up
    // to end (0: the file's end) (vbmp3_openSpan, vbmp3_queueNextSpan).
    virtual int32_t openSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) = 0;
    virtual int32_t queueNextSpan(const QString& path, int32_t start, int32_t end,
                                  InputInfo* info) = 0;

    // Sound shaping.
    virtual int32_t setPitch(int32_t percent) = 0;
    virtual int32_t setStepPitch(int32_t step, int32_t base) = 0;
    virtual int32_t setVbmp3Option(const int32_t opt[4]) = 0;
    virtual int32_t setDecodeOption(const int32_t opt[3]) = 0;
    virtual int32_t setEqualizer(const int32_t* bands) = 0;  // nullptr: off
    virtual int32_t reload() = 0;

    // Analysis: 256 entries per channel.
    virtual int32_t getWave(int32_t* left, int32_t* right) = 0;
    virtual int32_t getSpectrum(int32_t* left, int32_t* right) = 0;
    virtual int32_t setFftWindow(int32_t index) = 0;

    // Lyrics options.
    virtual int32_t setKaraokeUse(int32_t on) = 0;
    virtual int32_t setNotTagLyricsLine(int32_t keep) = 0;
    virtual int32_t useAtMarkTag(int32_t on) = 0;
    virtual int32_t setSeekPlay(int32_t on) = 0;

    // Tags and stream information.
    virtual int32_t getTagInfo(TagInfo* tag) = 0;
    virtual int32_t setTagInfo(const QString& path, const TagInfo* tag, int32_t a, int32_t b) = 0;
    virtual int32_t getFileInfo(const QString& path, TagInfo* tag, MpegInfo* info) = 0;
    virtual int32_t getMpegInfo(MpegInfo* info) = 0;
    virtual int32_t getListInfoExVB(const QString& path, SiInfo* si) = 0;
    virtual int32_t setListInfoExVB(const QString& path, const SiInfo* si) = 0;
    virtual int32_t changeRmp(const QString& path) = 0;
    virtual int32_t changeMp3(const QString& path) = 0;
    virtual int32_t getGenre(int32_t number, char* name, int32_t size) = 0;
    // Whole texts beside the records, and the format of a file without an
    // MPEG stream.
    virtual int32_t getTagText(const QString& path, int32_t kind, int32_t field, char* text,
                               int32_t size) = 0;
    virtual int32_t setTagText(const QString& path, const TagInfo* tag, const char* const* texts,
                               int32_t a, int32_t b) = 0;
    virtual int32_t setListText(const QString& path, const SiInfo* si,
                                const char* const* texts) = 0;
    virtual int32_t getAudioFormat(const QString& path, AudioFormat* format) = 0;
    // The cover picture of the file's tag, and setting or (data nullptr)
    // removing it.
    virtual int32_t getPicture(const QString& path, char* data, int32_t size, char* mime,
                               int32_t mimeSize) = 0;
    virtual int32_t setPicture(const QString& path, const char* data, int32_t size) = 0;

    // Lyrics.
    virtual int32_t clearLyrics() = 0;
    virtual int32_t setLyricsFile(const QString& path) = 0;
    virtual int32_t checkTimeTag() = 0;
    virtual int32_t readLyrics3Data() = 0;
    virtual int32_t getFileLyrics3InfoVB(const QString& path, Lyrics3Info* info, char* text,
                                         char* buf2, char* buf3) = 0;
    virtual int32_t getLyrics2(LyricsLines* lines) = 0;
    virtual int32_t getLyricsText(LyricsLines* lines, char* texts, int32_t size) = 0;

    // Conversion.
    virtual int32_t decodeWave(const QString& dst) = 0;
    virtual int32_t playDecodeWave(const QString& dst) = 0;
    virtual int32_t encodeOpen(const QString& src, EncodeInfo* info) = 0;
    virtual int32_t encodeStart(const QString& dst) = 0;
    virtual int32_t encodeStop() = 0;
    virtual int32_t getEncodeState(int32_t* pos, int32_t* other) = 0;

    // The output device: vbmp3_setOutputDevice and vbmp3_getOutputFallbacks.
    // Without them (a stand-in decoder) nothing is chosen and nothing missed.
    virtual int32_t setOutputDevice(const QString& id) {
        (void)id;
        return 0;
    }
    virtual int32_t getOutputFallbacks() { return 0; }
    // ReplayGain (vbmp3.h, "ReplayGain"). A decoder without them does
    // nothing and answers 0. analyzeLoudness may be called from any thread
    // and takes seconds.
    virtual int32_t setReplayGainMode(int32_t /*mode*/, int32_t /*preamp*/, int32_t /*fallback*/) { return 0; }
    virtual int32_t getReplayGain(const QString& /*path*/, ReplayGainInfo* info) {
        if (info) *info = ReplayGainInfo{};
        return 0;
    }
    virtual int32_t setReplayGain(const QString& /*path*/, const ReplayGainInfo* /*info*/) { return 0; }
    virtual int32_t analyzeLoudness(const QStringList& /*paths*/, bool /*album*/, ReplayGainInfo* /*out*/,
                                    int32_t* /*progress*/, const int32_t* /*cancel*/) {
        return 0;
    }
};

}  // namespace quorvex::platform
