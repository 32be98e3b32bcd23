#include "platform/vbmp3_decoder.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/log.h"

namespace quorvex::platform {

// X(name, result on a missing symbol)
// clang-format off
#define QUORVEX_VBMP3_CALLS(X) \
    X(vbmp3_init, 0) \
    X(vbmp3_free, 0) \
    X(vbmp3_close, 0) \
    X(vbmp3_getLastErrorNo, 0) \
    X(vbmp3_getFileType, -1) \
    X(vbmp3_open, 0) \
    X(vbmp3_play, 0) \
    X(vbmp3_stop, 0) \
    X(vbmp3_pause, 0) \
    X(vbmp3_restart, 0) \
    X(vbmp3_seek, 0) \
    X(vbmp3_getState, 0) \
    X(vbmp3_setPitch, 0) \
    X(vbmp3_setStepPitch, 0) \
    X(vbmp3_setVbmp3Option, 0) \
    X(vbmp3_setDecodeOption, 0) \
    X(vbmp3_setEqualizer, 0) \
    X(vbmp3_reload, 0) \
    X(vbmp3_getWave, 0) \
    X(vbmp3_getSpectrum, 0) \
    X(vbmp3_setFftWindow, 0) \
    X(vbmp3_setKaraokeUse, 0) \
    X(vbmp3_setNotTagLyricsLine, 0) \
    X(vbmp3_useAtMarkTag, 0) \
    X(vbmp3_setSeekPlay, 0) \
    X(vbmp3_getTagInfo, 0) \
    X(vbmp3_setTagInfo, 0) \
    X(vbmp3_getFileInfo, 0) \
    X(vbmp3_getMpegInfo, 0) \
    X(vbmp3_getListInfoExVB, 0) \
    X(vbmp3_setListInfoExVB, 0) \
    X(vbmp3_changeRmp, 0) \
    X(vbmp3_changeMp3, 0) \
    X(vbmp3_getGenre, 0) \
    X(vbmp3_clearLyrics, 0) \
    X(vbmp3_setLyricsFile, 0) \
    X(vbmp3_checkTimeTag, 0) \
    X(vbmp3_readLyrics3Data, 0) \
    X(vbmp3_getFileLyrics3InfoVB, 0) \
    X(vbmp3_getLyrics2, 0) \
    X(vbmp3_decodeWave, 0) \
    X(vbmp3_playDecodeWave, 0) \
    X(vbmp3_encodeOpen, 0) \
    X(vbmp3_encodeStart, 0) \
    X(vbmp3_encodeStop, 0) \
    X(vbmp3_getEncodeState, 0) \
    X(vbmp3_queueNext, 0) \
    X(vbmp3_getTrackNumber, 0) \
    X(vbmp3_openSpan, 0) \
    X(vbmp3_queueNextSpan, 0) \
    X(vbmp3_getTagText, -1) \
    X(vbmp3_setTagText, 0) \
    X(vbmp3_setListText, 0) \
    X(vbmp3_getAudioFormat, 0) \
    X(vbmp3_getLyricsText, 0) \
    X(vbmp3_getPicture, 0) \
    X(vbmp3_setPicture, 0) \
    X(vbmp3_setOutputDevice, 0) \
    X(vbmp3_getOutputFallbacks, 0) \
    X(vbmp3_setReplayGainMode, 0) \
    X(vbmp3_getReplayGain, 0) \
    X(vbmp3_setReplayGain, 0) \
    X(vbmp3_analyzeLoudness, 0)
// clang-format on

struct Vbmp3Decoder::Symbols {
#define QUORVEX_DECLARE(name, fail) decltype(&::name) name = nullptr;
    QUORVEX_VBMP3_CALLS(QUORVEX_DECLARE)
#undef QUORVEX_DECLARE
};

namespace {

QByteArray Path(const QString& path) { return QFile::encodeName(path); }

}  // namespace

std::unique_ptr<Vbmp3Decoder> Vbmp3Decoder::Load(const QString& libraryPath, QString* error) {
    if (!QFileInfo::exists(libraryPath)) {
        if (error) *error = QStringLiteral("no file %1").arg(libraryPath);
        return nullptr;
    }
    void* handle = dlopen(Path(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto symbols = std::make_unique<Symbols>();
#define QUORVEX_RESOLVE(name, fail) \
    symbols->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
    QUORVEX_VBMP3_CALLS(QUORVEX_RESOLVE)
#undef QUORVEX_RESOLVE
    return std::unique_ptr<Vbmp3Decoder>(new Vbmp3Decoder(handle, std::move(symbols)));
}

Vbmp3Decoder::Vbmp3Decoder(void* handle, std::unique_ptr<Symbols> symbols)
    : handle_(handle), sym_(std::move(symbols)) {}

// The library stays loaded until the process ends: its audio threads may
// still be winding down after vbmp3_free, and unloading code under a
// running thread would crash.
Vbmp3Decoder::~Vbmp3Decoder() = default;

QStringList Vbmp3Decoder::missingSymbols() const {
    QStringList missing;
#define QUORVEX_MISSING(name, fail) \
    if (!sym_->name) missing << QStringLiteral(#name);
    QUORVEX_VBMP3_CALLS(QUORVEX_MISSING)
#undef QUORVEX_MISSING
    return missing;
}

#define CALL(name, fail, ...) (sym_->name ? sym_->name(__VA_ARGS__) : (fail))

// A failed call that leaves the user without sound or a file: said with
// the library's error number.
int32_t Vbmp3Decoder::Logged(int32_t result, const char* call, const QString& path) {
    if (result == 0) {
        qCWarning(lcPlatform, "vbmp3: %s%s%s failed: error %d", call, path.isEmpty() ? "" : " ",
                  qPrintable(path), getLastErrorNo());
    }
    return result;
}

int32_t Vbmp3Decoder::init() { return Logged(CALL(vbmp3_init, 0), "init"); }
int32_t Vbmp3Decoder::free() { return CALL(vbmp3_free, 0); }
int32_t Vbmp3Decoder::close() { return CALL(vbmp3_close, 0); }
int32_t Vbmp3Decoder::getLastErrorNo() { return CALL(vbmp3_getLastErrorNo, 0); }
int32_t Vbmp3Decoder::getFileType(const QString& path) {
    return CALL(vbmp3_getFileType, -1, Path(path).constData());
}
int32_t Vbmp3Decoder::open(const QString& path, InputInfo* info) {
    return Logged(CALL(vbmp3_open, 0, Path(path).constData(), info), "open", path);
}
int32_t Vbmp3Decoder::play() { return Logged(CALL(vbmp3_play, 0), "play"); }
int32_t Vbmp3Decoder::stop() { return CALL(vbmp3_stop, 0); }
int32_t Vbmp3Decoder::pause() { return CALL(vbmp3_pause, 0); }
int32_t Vbmp3Decoder::restart() { return CALL(vbmp3_restart, 0); }
int32_t Vbmp3Decoder::seek(int32_t sec) { return CALL(vbmp3_seek, 0, sec); }
int32_t Vbmp3Decoder::getState(int32_t* sec) { return CALL(vbmp3_getState, 0, sec); }
int32_t Vbmp3Decoder::queueNext(const QString& path, InputInfo* info) {
    if (path.isEmpty()) return CALL(vbmp3_queueNext, 0, nullptr, nullptr);
    return CALL(vbmp3_queueNext, 0, Path(path).constData(), info);
}
int32_t Vbmp3Decoder::getTrackNumber() { return CALL(vbmp3_getTrackNumber, 0); }
int32_t Vbmp3Decoder::openSpan(const QString& path, int32_t start, int32_t end, InputInfo* info) {
    return Logged(CALL(vbmp3_openSpan, 0, Path(path).constData(), start, end, info), "open", path);
}
int32_t Vbmp3Decoder::queueNextSpan(const QString& path, int32_t start, int32_t end,
                                    InputInfo* info) {
    return CALL(vbmp3_queueNextSpan, 0, Path(path).constData(), start, end, info);
}
int32_t Vbmp3Decoder::setPitch(int32_t percent) { return CALL(vbmp3_setPitch, 0, percent); }
int32_t Vbmp3Decoder::setStepPitch(int32_t step, int32_t base) {
    return CALL(vbmp3_setStepPitch, 0, step, base);
}
int32_t Vbmp3Decoder::setVbmp3Option(const int32_t opt[4]) {
    return CALL(vbmp3_setVbmp3Option, 0, opt);
}
int32_t Vbmp3Decoder::setDecodeOption(const int32_t opt[3]) {
    return CALL(vbmp3_setDecodeOption, 0, opt);
}
int32_t Vbmp3Decoder::setEqualizer(const int32_t* bands) {
    return CALL(vbmp3_setEqualizer, 0, bands);
}
int32_t Vbmp3Decoder::reload() { return CALL(vbmp3_reload, 0); }
int32_t Vbmp3Decoder::getWave(int32_t* left, int32_t* right) {
    return CALL(vbmp3_getWave, 0, left, right);
}
int32_t Vbmp3Decoder::getSpectrum(int32_t* left, int32_t* right) {
    return CALL(vbmp3_getSpectrum, 0, left, right);
}
int32_t Vbmp3Decoder::setFftWindow(int32_t index) { return CALL(vbmp3_setFftWindow, 0, index); }
int32_t Vbmp3Decoder::setKaraokeUse(int32_t on) { return CALL(vbmp3_setKaraokeUse, 0, on); }
int32_t Vbmp3Decoder::setNotTagLyricsLine(int32_t keep) {
    return CALL(vbmp3_setNotTagLyricsLine, 0, keep);
}
int32_t Vbmp3Decoder::useAtMarkTag(int32_t on) { return CALL(vbmp3_useAtMarkTag, 0, on); }
int32_t Vbmp3Decoder::setSeekPlay(int32_t on) { return CALL(vbmp3_setSeekPlay, 0, on); }
int32_t Vbmp3Decoder::getTagInfo(TagInfo* tag) { return CALL(vbmp3_getTagInfo, 0, tag); }
int32_t Vbmp3Decoder::setTagInfo(const QString& path, const TagInfo* tag, int32_t a, int32_t b) {
    return CALL(vbmp3_setTagInfo, 0, Path(path).constData(), tag, a, b);
}
int32_t Vbmp3Decoder::getFileInfo(const QString& path, TagInfo* tag, MpegInfo* info) {
    return CALL(vbmp3_getFileInfo, 0, Path(path).constData(), tag, info);
}
int32_t Vbmp3Decoder::getMpegInfo(MpegInfo* info) { return CALL(vbmp3_getMpegInfo, 0, info); }
int32_t Vbmp3Decoder::getListInfoExVB(const QString& path, SiInfo* si) {
    return CALL(vbmp3_getListInfoExVB, 0, Path(path).constData(), si);
}
int32_t Vbmp3Decoder::setListInfoExVB(const QString& path, const SiInfo* si) {
    return CALL(vbmp3_setListInfoExVB, 0, Path(path).constData(), si);
}
int32_t Vbmp3Decoder::getTagText(const QString& path, int32_t kind, int32_t field, char* text,
                                 int32_t size) {
    if (!sym_->vbmp3_getTagText && text && size > 0) text[0] = '\0';
    return CALL(vbmp3_getTagText, -1, Path(path).constData(), kind, field, text, size);
}
int32_t Vbmp3Decoder::setTagText(const QString& path, const TagInfo* tag, const char* const* texts,
                                 int32_t a, int32_t b) {
    return CALL(vbmp3_setTagText, 0, Path(path).constData(), tag, texts, a, b);
}
int32_t Vbmp3Decoder::setListText(const QString& path, const SiInfo* si, const char* const* texts) {
    return CALL(vbmp3_setListText, 0, Path(path).constData(), si, texts);
}
int32_t Vbmp3Decoder::getAudioFormat(const QString& path, AudioFormat* format) {
    return CALL(vbmp3_getAudioFormat, 0, Path(path).constData(), format);
}
int32_t Vbmp3Decoder::getPicture(const QString& path, char* data, int32_t size, char* mime,
                                 int32_t mimeSize) {
    if (!sym_->vbmp3_getPicture && mime && mimeSize > 0) mime[0] = '\0';
    return CALL(vbmp3_getPicture, 0, Path(path).constData(), data, size, mime, mimeSize);
}
int32_t Vbmp3Decoder::setPicture(const QString& path, const char* data, int32_t size) {
    return Logged(CALL(vbmp3_setPicture, 0, Path(path).constData(), data, size), "setPicture",
                  path);
}
int32_t Vbmp3Decoder::changeRmp(const QString& path) {
    return CALL(vbmp3_changeRmp, 0, Path(path).constData());
}
int32_t Vbmp3Decoder::changeMp3(const QString& path) {
    return CALL(vbmp3_changeMp3, 0, Path(path).constData());
}
int32_t Vbmp3Decoder::getGenre(int32_t number, char* name, int32_t size) {
    return CALL(vbmp3_getGenre, 0, number, name, size);
}
int32_t Vbmp3Decoder::clearLyrics() { return CALL(vbmp3_clearLyrics, 0); }
int32_t Vbmp3Decoder::setLyricsFile(const QString& path) {
    return CALL(vbmp3_setLyricsFile, 0, Path(path).constData());
}
int32_t Vbmp3Decoder::checkTimeTag() { return CALL(vbmp3_checkTimeTag, 0); }
int32_t Vbmp3Decoder::readLyrics3Data() { return CALL(vbmp3_readLyrics3Data, 0); }
int32_t Vbmp3Decoder::getFileLyrics3InfoVB(const QString& path, Lyrics3Info* info, char* text,
                                           char* buf2, char* buf3) {
    return CALL(vbmp3_getFileLyrics3InfoVB, 0, Path(path).constData(), info, text, buf2, buf3);
}
int32_t Vbmp3Decoder::getLyrics2(LyricsLines* lines) { return CALL(vbmp3_getLyrics2, 0, lines); }
int32_t Vbmp3Decoder::getLyricsText(LyricsLines* lines, char* texts, int32_t size) {
    if (!sym_->vbmp3_getLyricsText) {
        // An older library: the record's lines.
        const int32_t result = getLyrics2(lines);
        RecordLinesAsTexts(lines, texts, size);
        return result;
    }
    return CALL(vbmp3_getLyricsText, 0, lines, texts, size);
}
int32_t Vbmp3Decoder::decodeWave(const QString& dst) {
    return CALL(vbmp3_decodeWave, 0, Path(dst).constData());
}
int32_t Vbmp3Decoder::playDecodeWave(const QString& dst) {
    return CALL(vbmp3_playDecodeWave, 0, Path(dst).constData());
}
int32_t Vbmp3Decoder::encodeOpen(const QString& src, EncodeInfo* info) {
    return CALL(vbmp3_encodeOpen, 0, Path(src).constData(), info);
}
int32_t Vbmp3Decoder::encodeStart(const QString& dst) {
    return CALL(vbmp3_encodeStart, 0, Path(dst).constData());
}
int32_t Vbmp3Decoder::encodeStop() { return CALL(vbmp3_encodeStop, 0); }
int32_t Vbmp3Decoder::getEncodeState(int32_t* pos, int32_t* other) {
    return CALL(vbmp3_getEncodeState, 0, pos, other);
}
int32_t Vbmp3Decoder::setOutputDevice(const QString& id) {
    return CALL(vbmp3_setOutputDevice, 0, id.toUtf8().constData());
}
int32_t Vbmp3Decoder::getOutputFallbacks() { return CALL(vbmp3_getOutputFallbacks, 0); }
int32_t Vbmp3Decoder::setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback) {
    return CALL(vbmp3_setReplayGainMode, 0, mode, preamp, fallback);
}
int32_t Vbmp3Decoder::getReplayGain(const QString& path, ReplayGainInfo* info) {
    if (info) *info = ReplayGainInfo{};
    return CALL(vbmp3_getReplayGain, 0, Path(path).constData(), info);
}
int32_t Vbmp3Decoder::setReplayGain(const QString& path, const ReplayGainInfo* info) {
    return Logged(CALL(vbmp3_setReplayGain, 0, Path(path).constData(), info), "setReplayGain", path);
}
int32_t Vbmp3Decoder::analyzeLoudness(const QStringList& paths, bool album, ReplayGainInfo* out,
                                      int32_t* progress, const int32_t* cancel) {
    std::vector<QByteArray> names;
    std::vector<const char*> pointers;
    names.reserve(static_cast<size_t>(paths.size()));
    for (const QString& p : paths) names.push_back(Path(p));
    for (const QByteArray& n : names) pointers.push_back(n.constData());
    return CALL(vbmp3_analyzeLoudness, 0, pointers.data(), static_cast<int32_t>(pointers.size()), album ? 1 : 0,
                out, progress, cancel);
}

#undef CALL

}  // namespace quorvex::platform
