#include "tests/fakes/fake_decoder.h"

#include <algorithm>
#include <cstring>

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

}  // namespace quorvex::fakes
