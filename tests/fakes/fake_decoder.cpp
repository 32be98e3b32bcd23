#include "tests/fakes/fake_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "player/record_fields.h"

namespace quorvex::fakes {

namespace {

void Fill(InputInfo* info, const FakeTrack& t) {
    if (info) {
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->title, t.title.constData(), std::min<size_t>(t.title.size(), 128));
        std::memcpy(info->artist, t.artist.constData(), std::min<size_t>(t.artist.size(), 128));
        info->bitRate = t.bitRate;
        info->sampleRate = t.sampleRate;
        info->totalSec = t.totalSec;
    }
}

}  // namespace

int32_t FakeDecoder::open(const QString& path, InputInfo* info) {
    log("open " + path);
    queued.clear();
    trackNumber = 0;
    auto it = tracks.find(path);
    if (it == tracks.end() || !it->second.opens) return 0;
    Fill(info, it->second);
    isOpen = true;
    return 1;
}

int32_t FakeDecoder::queueNext(const QString& path, InputInfo* info) {
    log("queueNext " + path);
    queued.clear();
    if (!isOpen) return lastError = VBMP3_ERR_NOT_OPEN, 0;
    if (path.isEmpty()) return 1;
    auto it = tracks.find(path);
    if (it == tracks.end()) return lastError = VBMP3_ERR_OPEN_FILE, 0;
    if (!it->second.opens) return lastError = VBMP3_ERR_FORMAT, 0;
    Fill(info, it->second);
    queued = path;
    return 1;
}

int32_t FakeDecoder::setTagText(const QString& path, const TagInfo* tag, const char* const* texts,
                                int32_t a, int32_t b) {
    if (tag == nullptr) return 0;
    TagInfo t = *tag;
    char* fields[5] = {t.title, t.artist, t.album, t.year, t.comment};
    const std::size_t widths[5] = {sizeof t.title, sizeof t.artist, sizeof t.album, sizeof t.year,
                                   sizeof t.comment};
    for (int i = 0; texts && i < 5; ++i) {
        if (texts[i]) WriteField(fields[i], widths[i], QString::fromUtf8(texts[i]));
    }
    return setTagInfo(path, &t, a, b);
}

int32_t FakeDecoder::getLyricsText(LyricsLines* lines, char* texts, int32_t size) {
    const int32_t result = getLyrics2(lines);
    platform::RecordLinesAsTexts(lines, texts, size);
    return result;
}

int32_t FakeDecoder::setListText(const QString& path, const SiInfo* si, const char* const* texts) {
    auto record = std::make_unique<SiInfo>();
    if (si)
        *record = *si;
    else
        *record = {};
    for (int k = 0; k < 17; ++k) {
        if (texts && texts[k])
            WriteField(record->field[k], sizeof record->field[k], QString::fromUtf8(texts[k]));
        else if (!si)
            WriteField(record->field[k], sizeof record->field[k], QString());
    }
    return setListInfoExVB(path, record.get());
}

int32_t FakeDecoder::getPicture(const QString& path, char* data, int32_t size, char* mime,
                                int32_t mimeSize) {
    log("getPicture " + path);
    if (mime && mimeSize > 0) mime[0] = 0;
    const auto it = pictures.find(path);
    if (it == pictures.end() || it->second.isEmpty()) return 0;
    const QByteArray& bytes = it->second;
    if (data && bytes.size() <= size) std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
    const QByteArray type = bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
    if (mime && mimeSize > type.size()) std::memcpy(mime, type.constData(), static_cast<size_t>(type.size()) + 1);
    return static_cast<int32_t>(bytes.size());
}

int32_t FakeDecoder::setPicture(const QString& path, const char* data, int32_t size) {
    log("setPicture " + path);
    if (!pictureWrites) return 0;
    if (data && size > 0) {
        pictures[path] = QByteArray(data, size);
    } else {
        pictures.erase(path);
    }
    return 1;
}

}  // namespace quorvex::fakes
