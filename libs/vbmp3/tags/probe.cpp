#include "tags/probe.h"

#include <algorithm>

#include "tags/file_io.h"
#include "vbmp3.h"

namespace vbmp3::tags {
namespace {

constexpr int64_t kHeadBytes = 32 << 10;
constexpr int64_t kMaxTagBytes = 16 << 20;
constexpr int64_t kMaxInfoBytes = 1 << 20;
constexpr int64_t kFirstFramesBytes = 6 << 10;
constexpr int64_t kTailBytes = 4 << 10;

bool AnyField(const TagFields& f) {
    return !f.title.empty() || !f.artist.empty() || !f.album.empty() || !f.year.empty() ||
           !f.comment.empty() || f.hasGenre;
}

// The tags of the MPEG stream in [begin, end): ID3v2 at its start, ID3v1
// and Lyrics3 at its end. `head` holds the bytes from begin on, if read.
void ProbeStreamTags(const InputFile& file, int64_t begin, int64_t end, const std::string& head,
                     bool wantTag, Probe* p) {
    const std::string first = head.size() >= 10 ? head.substr(0, 10) : file.Read(begin, 10);
    const int64_t v2 = std::min(Id3v2TotalSize(first), end - begin);
    TagFields v2Fields, v1Fields;
    bool hasV2 = false, hasV1 = false;
    if (v2 > 0) {
        p->flags |= VBMP3_FT_ID3V2;
        if (wantTag) {
            const int64_t len = std::min(v2, kMaxTagBytes);
            const std::string tag = static_cast<int64_t>(head.size()) >= len ? head.substr(0, len)
                                                                             : file.Read(begin, len);
            hasV2 = ParseId3v2(tag, &v2Fields);
        }
    }
    const TailLayout tail = ReadTail(file, begin + std::max<int64_t>(v2, 0), end);
    if (tail.id3v1) {
        p->flags |= VBMP3_FT_ID3V1;
        hasV1 = wantTag && ParseId3v1(tail.id3v1Bytes, &v1Fields);
    }
    if (tail.lyrics3) p->flags |= VBMP3_FT_LYRICS3;
    p->hasStreamTag = hasV2 || hasV1;
    p->streamTag = MergeFields(v2Fields, v1Fields);
}

}  // namespace

TagFields InfoToFields(const std::vector<InfoItem>& info) {
    TagFields f;
    bool seen[6] = {};
    for (const InfoItem& item : info) {
        const std::string text = InfoText(item);
        std::string* slot = nullptr;
        int k = -1;
        if (item.id == "INAM") slot = &f.title, k = 0;
        else if (item.id == "IART") slot = &f.artist, k = 1;
        else if (item.id == "IPRD") slot = &f.album, k = 2;
        else if (item.id == "ICRD") slot = &f.year, k = 3;
        else if (item.id == "ICMT") slot = &f.comment, k = 4;
        else if (item.id == "IGNR") k = 5;
        if (k < 0 || seen[k]) continue;
        seen[k] = true;
        if (slot) {
            *slot = text;
        } else if (!text.empty()) {
            ParseGenre(text, &f);
        }
    }
    if (f.year.size() > 4 && f.year[4] == '-') f.year.resize(4);
    return f;
}

Probe ProbeFile(const std::string& path, int what, Measure measure) {
    Probe p;
    InputFile file(path);
    if (!file.ok()) return p;
    p.readable = true;
    p.size = file.size();
    const bool wantTag = what & kProbeTag;
    // The end of the file (ID3v1, Lyrics3, APE) is fetched while the start is read.
    file.Prefetch(std::max<int64_t>(0, p.size - kTailBytes), kTailBytes);
    std::string head = file.Read(0, kHeadBytes);
    if (head.compare(0, 4, "RIFF") != 0) {
        // One more read takes the rest of the ID3v2 tag and the first frames.
        const int64_t v2 = Id3v2TotalSize(head);
        const int64_t want = std::min(v2 + kFirstFramesBytes, p.size);
        if (v2 > 0 && v2 <= kMaxTagBytes && want > static_cast<int64_t>(head.size()))
            head += file.Read(static_cast<int64_t>(head.size()), want - static_cast<int64_t>(head.size()));
        p.container = Container::kMpeg;
        p.streamBegin = 0;
        p.streamEnd = p.size;
        ProbeStreamTags(file, 0, p.size, head, wantTag, &p);
        p.tag = p.streamTag;
    } else {
        p.riff = ReadRiff(file);
        if (p.riff.form == "RMP3") p.container = Container::kRmp;
        else if (p.riff.form == "WAVE") p.container = Container::kWave;
        if (const RiffChunk* list = p.riff.Find("LIST", "INFO")) {
            p.flags |= VBMP3_FT_RIFFINFO;
            if (wantTag) p.info = ParseInfo(file.Read(list->dataOffset, std::min(list->size, kMaxInfoBytes)));
        }
        TagFields chunkTag;
        bool hasChunkTag = false;
        const RiffChunk* id3 = p.riff.Find("id3 ");
        if (!id3) id3 = p.riff.Find("ID3 ");
        if (id3 && Id3v2TotalSize(file.Read(id3->dataOffset, 10)) > 0) {
            p.flags |= VBMP3_FT_ID3V2;
            if (wantTag) hasChunkTag = ParseId3v2(file.Read(id3->dataOffset, std::min(id3->size, kMaxTagBytes)), &chunkTag);
        }
        const TagFields infoTag = InfoToFields(p.info);
        p.hasContainerTag = hasChunkTag || AnyField(infoTag);
        p.containerTag = MergeFields(chunkTag, infoTag);
        const RiffChunk* data = p.riff.Find("data");
        const bool mpegWave = p.container == Container::kWave && (p.riff.waveFormat == 0x55 || p.riff.waveFormat == 0x50);
        if (data && (p.container == Container::kRmp || mpegWave)) {
            p.streamBegin = data->dataOffset;
            p.streamEnd = data->dataOffset + data->size;
            if (p.container == Container::kRmp) {
                ProbeStreamTags(file, p.streamBegin, p.streamEnd, {}, wantTag, &p);
            }
        }
        p.tag = MergeFields(p.containerTag, p.streamTag);
    }
    if ((what & kProbeStream) && p.streamEnd > p.streamBegin) {
        const std::string_view h = p.streamBegin == 0 ? std::string_view(head) : std::string_view();
        p.stream = MeasureStream(file, p.streamBegin, p.streamEnd, measure, h);
    }
    return p;
}

}  // namespace vbmp3::tags
