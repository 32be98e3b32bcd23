#include "encode/parallel_encode.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <thread>

namespace vbmp3::encode {
namespace {

constexpr int64_t kLeadIn = 8;      // frames encoded before a segment's first own frame
constexpr int64_t kLeadOut = 16;    // frames encoded past a segment's last own frame
constexpr int64_t kJoinWindow = 4;  // join candidates on either side of the boundary
constexpr int64_t kMinSegmentFrames = 400;
constexpr int kMaxSegments = 8;
constexpr size_t kBlock = 4608;
constexpr int kEncoderDelay = 576;

using Frame = std::vector<uint8_t>;

struct Segment {
    int64_t first = 0;                       // first own frame (global index)
    int64_t next = 0;                        // first own frame of the next segment (or the end)
    int64_t startSample = 0, endSample = 0;  // input fed: [start, end)
    int64_t fedTo = 0;                       // input fed so far (global sample)
    bool ok = true;
    bool flushed = false;
    std::unique_ptr<Mp3Encoder> encoder;
    int64_t ownLength = 0;           // own input samples
    std::atomic<int64_t> ownDone{0};  // own input samples encoded so far
};

// Progress is the input covered without a gap from the start: what a stop
// at this moment keeps. Raised monotonically by every segment thread.
void ReportPrefix(const std::vector<Segment>& segs, std::atomic<int64_t>* done) {
    int64_t prefix = 0;
    for (const Segment& s : segs) {
        const int64_t own = s.ownDone.load();
        prefix += own;
        if (own < s.ownLength) break;
    }
    int64_t seen = done->load();
    while (prefix > seen && !done->compare_exchange_weak(seen, prefix)) {
    }
}

// CRC-16 (polynomial 0x8005, reflected) as in the LAME tag.
uint16_t Crc16(const uint8_t* p, size_t n, uint16_t crc = 0) {
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ p[i]) & 0xFF]);
    return crc;
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Header facts of a layer III frame: where its main data starts in the
// frame, and its main_data_begin (bytes of its data in earlier frames).
bool MainData(const Frame& f, size_t* start, int* begin) {
    if (f.size() < 6) return false;
    bool mpeg1 = ((f[1] >> 3) & 3) == 3;
    bool mono = (f[3] >> 6) == 3;
    size_t pos = 4 + ((f[1] & 1) ? 0 : 2);  // CRC after the header when protected
    size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (pos + side > f.size()) return false;
    *begin = mpeg1 ? (f[pos] << 1) | (f[pos + 1] >> 7) : f[pos];
    *start = pos + side;
    return true;
}

// The m main-data bytes just before frame j of frames (index, offset), or
// false when the stream before j holds fewer.
bool LastMainBytes(const std::vector<Frame>& frames, int64_t j, int m,
                   std::vector<std::pair<size_t, size_t>>* out) {
    out->clear();
    for (int64_t i = j - 1; i >= 0 && static_cast<int>(out->size()) < m; --i) {
        size_t start;
        int unused;
        const Frame& f = frames[static_cast<size_t>(i)];
        if (!MainData(f, &start, &unused)) return false;
        for (size_t k = f.size(); k > start && static_cast<int>(out->size()) < m; --k)
            out->push_back({static_cast<size_t>(i), k - 1});
    }
    return static_cast<int>(out->size()) == m;
}

void EncodeSegment(const std::string& path, const EncodeSettings& settings,
                   std::vector<Segment>* segs, size_t index, int64_t total,
                   std::atomic<int64_t>* done, const std::atomic<bool>* stop, int64_t ownStart,
                   int64_t ownEnd) {
    Segment* seg = &(*segs)[index];
    WaveSource source;
    seg->encoder = std::make_unique<Mp3Encoder>();
    if (!source.Open(path) || !source.Seek(seg->startSample) ||
        !seg->encoder->Init(settings, seg->endSample - seg->startSample)) {
        seg->ok = false;
        return;
    }
    std::vector<float> pcm(kBlock * static_cast<size_t>(settings.channels));
    seg->fedTo = seg->startSample;
    while (seg->fedTo < seg->endSample && !*stop) {
        size_t want = static_cast<size_t>(std::min<int64_t>(kBlock, seg->endSample - seg->fedTo));
        size_t n = source.Read(pcm.data(), want);
        if (n == 0 || !seg->encoder->Encode(pcm.data(), n)) {
            seg->ok = false;
            return;
        }
        seg->fedTo += static_cast<int64_t>(n);
        seg->ownDone = std::clamp(seg->fedTo, ownStart, ownEnd) - ownStart;
        ReportPrefix(*segs, done);
    }
    if (seg->fedTo == total) seg->flushed = seg->encoder->Finish();
    if (seg->fedTo == total && !seg->flushed) seg->ok = false;
}

// A segment's thread body; nothing thrown leaves it (that would end the
// process): the segment fails instead.
void RunSegment(const std::string& path, const EncodeSettings& settings,
                std::vector<Segment>* segs, size_t index, int64_t total,
                std::atomic<int64_t>* done, const std::atomic<bool>* stop, int64_t ownStart,
                int64_t ownEnd) noexcept {
    try {
        EncodeSegment(path, settings, segs, index, total, done, stop, ownStart, ownEnd);
    } catch (...) {
        (*segs)[index].ok = false;
    }
}

std::vector<Frame> TakeFrames(Mp3Encoder* e) {
    std::vector<Frame> v;
    for (auto& f : e->frames()) v.push_back(std::move(f));
    e->frames().clear();
    return v;
}

}  // namespace

int ParallelSegments(int64_t frames, int rate) {
    if (!IsMpegRate(rate)) return 1;  // resampled first: segments would not line up
    int frameSize = rate >= 32000 ? 1152 : 576;
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    int64_t byLength = frames / frameSize / kMinSegmentFrames;
    return static_cast<int>(
        std::max<int64_t>(1, std::min<int64_t>({cores, kMaxSegments, byLength})));
}

ParallelResult EncodeParallel(const std::string& path, const EncodeSettings& settings, int count,
                              Mp3File* file, std::vector<uint8_t>* tag, std::atomic<int64_t>* done,
                              const std::atomic<bool>* stop) {
    WaveSource probe;
    if (!probe.Open(path) || count < 2) return ParallelResult::Fallback;
    const int64_t total = probe.frames();
    probe.Close();
    Mp3Encoder sizing;
    if (!sizing.Init(settings, total)) return ParallelResult::Failed;
    const int64_t fs = sizing.frameSize();
    const int64_t ownFrames = total / fs;

    std::vector<Segment> segs(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Segment& s = segs[static_cast<size_t>(k)];
        s.first = ownFrames * k / count;
        s.next = k + 1 < count ? ownFrames * (k + 1) / count : -1;
        s.startSample = k == 0 ? 0 : (s.first - kLeadIn) * fs;
        s.endSample = k + 1 < count ? std::min(total, (s.next + kLeadOut) * fs) : total;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Segment* s = &segs[static_cast<size_t>(k)];
        EncodeSettings own = settings;
        own.writeTag = k == 0;
        int64_t ownStart = k == 0 ? 0 : s->first * fs;
        int64_t ownEnd = k + 1 < count ? s->next * fs : total;
        s->ownLength = ownEnd - ownStart;
        try {
            threads.emplace_back(RunSegment, std::cref(path), own, &segs, static_cast<size_t>(k),
                                 total, done, stop, ownStart, ownEnd);
        } catch (...) {  // no thread to be had: this segment here and now
            RunSegment(path, own, &segs, static_cast<size_t>(k), total, done, stop, ownStart,
                       ownEnd);
        }
    }
    for (auto& t : threads) t.join();
    for (const Segment& s : segs)
        if (!s.ok) return ParallelResult::Failed;

    // The chain to join: every segment, or after a stop the complete ones and
    // the first incomplete one.
    const bool stopped = stop->load();
    size_t chain = 0;
    while (chain < segs.size()) {
        bool complete = segs[chain].fedTo == segs[chain].endSample;
        ++chain;
        if (!complete) break;
    }

    std::vector<Frame> out = TakeFrames(segs[0].encoder.get());
    if (out.empty()) return ParallelResult::Fallback;
    Frame placeholder = std::move(out.front());
    out.erase(out.begin());
    int64_t coveredTo = segs[0].fedTo;
    size_t last = 0;
    std::vector<std::pair<size_t, size_t>> dstBytes, srcBytes;
    for (size_t b = 1; b < chain; ++b) {
        Segment& sb = segs[b];
        std::vector<Frame> frames = TakeFrames(sb.encoder.get());
        if (!sb.flushed && b + 1 == chain) {  // the last of a stopped chain ends here
            if (sb.encoder->Finish()) {
                sb.flushed = true;
                for (Frame& f : TakeFrames(sb.encoder.get())) frames.push_back(std::move(f));
            }
        }
        const int64_t base = sb.first - kLeadIn;  // global index of frames[0]
        int64_t joinAt = -1;
        std::vector<int64_t> candidates{sb.first};
        for (int64_t d = 1; d <= kJoinWindow; ++d) {
            candidates.push_back(sb.first + d);
            candidates.push_back(sb.first - d);
        }
        for (int64_t j : candidates) {
            int64_t local = j - base;
            if (j < 1 || j >= static_cast<int64_t>(out.size()) || local < 2 ||
                local >= static_cast<int64_t>(frames.size()))
                continue;
            size_t startA, startB;
            int freeA, needB;
            if (!MainData(out[static_cast<size_t>(j)], &startA, &freeA) ||
                !MainData(frames[static_cast<size_t>(local)], &startB, &needB) || needB > freeA ||
                !LastMainBytes(out, j, needB, &dstBytes) ||
                !LastMainBytes(frames, local, needB, &srcBytes))
                continue;
            for (size_t k = 0; k < dstBytes.size(); ++k)
                out[dstBytes[k].first][dstBytes[k].second] =
                    frames[srcBytes[k].first][srcBytes[k].second];
            joinAt = j;
            break;
        }
        if (joinAt < 0) {
            if (!stopped) return ParallelResult::Fallback;
            break;  // keep what is joined so far
        }
        out.resize(static_cast<size_t>(joinAt));
        for (size_t i = static_cast<size_t>(joinAt - base); i < frames.size(); ++i)
            out.push_back(std::move(frames[i]));
        coveredTo = sb.fedTo;
        last = b;
    }
    // The last joined segment must end with LAME's own end (its padding).
    Segment& tail = segs[last];
    if (!tail.flushed) {
        if (!tail.encoder->Finish()) return ParallelResult::Failed;
        for (Frame& f : TakeFrames(tail.encoder.get())) out.push_back(std::move(f));
        coveredTo = tail.fedTo;
    }

    // Patch the LAME/Xing frame of the first segment for the joined stream.
    std::vector<uint8_t> t = segs[0].encoder->LameTag();
    size_t xing = 0;
    int unused;
    if (t.size() != placeholder.size() || !MainData(t, &xing, &unused))
        return ParallelResult::Fallback;
    if (xing + 156 > t.size() || (t[xing + 7] & 0x0F) != 0x0F) return ParallelResult::Fallback;
    uint64_t bytes = t.size();
    uint16_t musicCrc = 0;
    std::vector<uint64_t> offsets;
    offsets.reserve(out.size());
    for (const Frame& f : out) {
        offsets.push_back(bytes);
        bytes += f.size();
        musicCrc = Crc16(f.data(), f.size(), musicCrc);
    }
    const int64_t frameCount = static_cast<int64_t>(out.size());
    const int64_t padding = frameCount * fs - kEncoderDelay - coveredTo;
    if (padding < 0 || padding > 0xFFF || bytes > 0xFFFFFFFFu) return ParallelResult::Fallback;
    Put32(&t[xing + 8], static_cast<uint32_t>(frameCount));
    Put32(&t[xing + 12], static_cast<uint32_t>(bytes));
    for (int i = 0; i < 100; ++i) {
        size_t idx = static_cast<size_t>(frameCount * i / 100);
        uint64_t at = idx < offsets.size() ? offsets[idx] : bytes;
        t[xing + 16 + static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::min<uint64_t>(255, at * 256 / bytes));
    }
    const size_t lame = xing + 120;
    t[lame + 21] = static_cast<uint8_t>(kEncoderDelay >> 4);
    t[lame + 22] = static_cast<uint8_t>(((kEncoderDelay & 0xF) << 4) | (padding >> 8));
    t[lame + 23] = static_cast<uint8_t>(padding & 0xFF);
    Put32(&t[lame + 28], static_cast<uint32_t>(bytes));
    t[lame + 32] = static_cast<uint8_t>(musicCrc >> 8);
    t[lame + 33] = static_cast<uint8_t>(musicCrc);
    uint16_t tagCrc = Crc16(t.data(), lame + 34);
    t[lame + 34] = static_cast<uint8_t>(tagCrc >> 8);
    t[lame + 35] = static_cast<uint8_t>(tagCrc);

    if (!file->Write(placeholder)) return ParallelResult::Failed;
    for (const Frame& f : out)
        if (!file->Write(f)) return ParallelResult::Failed;
    *tag = std::move(t);
    *done = coveredTo;  // after a stop: what the file holds
    return ParallelResult::Done;
}

}  // namespace vbmp3::encode
