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
// Tags up to this size are read whole; larger ones (big pictures) frame by
// frame, fetching only the frames the tag record uses: each at most
// kMaxKeptFrameBytes (a larger one is skipped), kMaxKeptBytes in all.
constexpr int64_t kWholeTagBytes = 256 << 10;
constexpr int64_t kMaxKeptFrameBytes = 64 << 10;
constexpr int64_t kMaxKeptBytes = 1 << 20;

// Bytes [offset, offset + n) of the file, from head where it holds them.
std::string Bytes(const InputFile& file, const std::string& head, int64_t base, int64_t offset,
                  int64_t n) {
    if (offset - base >= 0 && offset - base + n <= static_cast<int64_t>(head.size()))
        return head.substr(static_cast<size_t>(offset - base), static_cast<size_t>(n));
    return file.Read(offset, n);
}

uint32_t FrameSize(const std::string& h, int version) {
    const auto* p = reinterpret_cast<const unsigned char*>(h.data()) + 4;
    if (version == 3 || ((p[0] | p[1] | p[2] | p[3]) & 0x80))
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[0]) << 21 | uint32_t(p[1]) << 14 | uint32_t(p[2]) << 7 | p[3];
}

}  // namespace

std::string SparseId3v2(const InputFile& file, const std::string& head, int64_t begin, int64_t total,
                        const std::function<bool(std::string_view id)>& wanted) {
    const std::string h = Bytes(file, head, begin, begin, 10);
    if (h.size() < 10) return {};
    const int version = h[3];
    const int flags = static_cast<unsigned char>(h[5]);
    if (version < 3 || (version == 3 && (flags & 0x80))) return {};
    int64_t pos = 10;
    if (flags & 0x40) {
        const std::string e = Bytes(file, head, begin, begin + 10, 4);
        if (e.size() < 4) return {};
        const auto* q = reinterpret_cast<const unsigned char*>(e.data());
        pos += version == 3 ? (int64_t(q[0]) << 24 | q[1] << 16 | q[2] << 8 | q[3]) + 4
                            : (int64_t(q[0] & 0x7F) << 21 | (q[1] & 0x7F) << 14 |
                               (q[2] & 0x7F) << 7 | (q[3] & 0x7F));
    }
    std::string frames;
    for (int count = 0; pos + 10 <= total && count < 100000; ++count) {
        const std::string fh = Bytes(file, head, begin, begin + pos, 10);
        if (fh.size() < 10 || fh[0] == 0) break;
        const int64_t size = FrameSize(fh, version);
        const std::string id = fh.substr(0, 4);
        if (wanted(id) && size <= kMaxKeptFrameBytes &&
            static_cast<int64_t>(frames.size()) + 10 + size <= kMaxKeptBytes) {
            frames += fh + Bytes(file, head, begin, begin + pos + 10,
                                 std::min<int64_t>(size, total - pos - 10));
        }
        pos += 10 + size;
    }
    std::string out = h.substr(0, 5);
    out.push_back(static_cast<char>(flags & 0x80));  // 2.4: frames unsynchronised
    const uint32_t n = static_cast<uint32_t>(frames.size());
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<char>((n >> (7 * k)) & 0x7F));
    return out + frames;
}

std::string ReadId3v2Bounded(const InputFile& file, int64_t begin, int64_t end,
                             const std::function<bool(std::string_view id)>& wanted) {
    const int64_t v2 = std::min(Id3v2TotalSize(file.Read(begin, 10)), end - begin);
    if (v2 <= 0) return {};
    std::string tag;
    if (v2 > kWholeTagBytes) tag = SparseId3v2(file, {}, begin, v2, wanted);
    if (tag.empty()) tag = file.Read(begin, std::min(v2, kMaxTagBytes));
    return tag;
}

namespace {

// The frames the tag record uses.
bool RecordFrame(std::string_view id) {
    return id == "TIT2" || id == "TPE1" || id == "TALB" || id == "TYER" || id == "TDRC" || id == "TCON" ||
           id == "COMM";
}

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
            std::string tag =
                static_cast<int64_t>(head.size()) >= v2 ? head.substr(0, v2) : std::string();
            if (tag.empty() && v2 > kWholeTagBytes) tag = SparseId3v2(file, head, begin, v2, RecordFrame);
            if (tag.empty()) tag = file.Read(begin, std::min(v2, kMaxTagBytes));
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
        if (item.id == "INAM")
            slot = &f.title, k = 0;
        else if (item.id == "IART")
            slot = &f.artist, k = 1;
        else if (item.id == "IPRD")
            slot = &f.album, k = 2;
        else if (item.id == "ICRD")
            slot = &f.year, k = 3;
        else if (item.id == "ICMT")
            slot = &f.comment, k = 4;
        else if (item.id == "IGNR")
            k = 5;
        if (k < 0 || seen[k]) continue;
        seen[k] = true;
        if (slot) {
            *slot = text;
        } else if (!text.empty()) {
            ParseGenre(text, &f);
        }
    }
    if (f.year.size() > 4 && f.year[4] == '-') {
        f.date = f.year;
        f.year.resize(4);
    }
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
        if (v2 > 0 && v2 <= kWholeTagBytes && want > static_cast<int64_t>(head.size()))
            head += file.Read(static_cast<int64_t>(head.size()),
                              want - static_cast<int64_t>(head.size()));
        p.container = Container::kMpeg;
        p.streamBegin = 0;
        p.streamEnd = p.size;
        ProbeStreamTags(file, 0, p.size, head, wantTag, &p);
        p.tag = p.streamTag;
    } else {
        p.riff = ReadRiff(file);
        if (p.riff.form == "RMP3")
            p.container = Container::kRmp;
        else if (p.riff.form == "WAVE")
            p.container = Container::kWave;
        if (const RiffChunk* list = p.riff.Find("LIST", "INFO")) {
            p.flags |= VBMP3_FT_RIFFINFO;
            if (wantTag)
                p.info =
                    ParseInfo(file.Read(list->dataOffset, std::min(list->size, kMaxInfoBytes)));
        }
        TagFields chunkTag;
        bool hasChunkTag = false;
        const RiffChunk* id3 = p.riff.Id3Chunk();
        if (id3 && Id3v2TotalSize(file.Read(id3->dataOffset, 10)) > 0) {
            p.flags |= VBMP3_FT_ID3V2;
            if (wantTag)
                hasChunkTag = ParseId3v2(
                    file.Read(id3->dataOffset, std::min(id3->size, kMaxTagBytes)), &chunkTag);
        }
        const TagFields infoTag = InfoToFields(p.info);
        p.hasContainerTag = hasChunkTag || AnyField(infoTag);
        p.containerTag = MergeFields(chunkTag, infoTag);
        const RiffChunk* data = p.riff.Find("data");
        const bool mpegWave = p.container == Container::kWave &&
                              (p.riff.waveFormat == 0x55 || p.riff.waveFormat == 0x50);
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
