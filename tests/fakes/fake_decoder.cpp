#include "tests/fakes/fake_decoder.h"

#include <algorithm>
#include <cstring>

namespace quorvex::fakes {

int32_t FakeDecoder::open(const QString& path, InputInfo* info) {
    log("open " + path);
    auto it = tracks.find(path);
    if (it == tracks.end() || !it->second.opens) return 0;
    const FakeTrack& t = it->second;
    if (info) {
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->title, t.title.constData(), std::min<size_t>(t.title.size(), 128));
        std::memcpy(info->artist, t.artist.constData(), std::min<size_t>(t.artist.size(), 128));
        info->bitRate = t.bitRate;
        info->sampleRate = t.sampleRate;
        info->totalSec = t.totalSec;
    }
    isOpen = true;
    return 1;
}

}  // namespace quorvex::fakes
