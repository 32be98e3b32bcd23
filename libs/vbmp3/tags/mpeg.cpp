#include "tags/mpeg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tags/bytes.h"
#include "tags/file_io.h"
#include "tags/id3.h"

namespace vbmp3::tags {
namespace {

constexpr int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

bool SameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// Offset in buf of the first frame header that is followed by a consistent
// second header (or ends exactly at the end of the stream); -1 when none.
// `complete` says buf reaches the end of the stream.
int64_t FindFirstFrame(std::string_view buf, bool complete, FrameHeader* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    const size_t n = buf.size();
    for (size_t i = 0; i + 4 <= n; ++i) {
        if (p[i] != 0xFF || (p[i + 1] & 0xE0) != 0xE0) continue;
        FrameHeader h;
        if (!ParseFrameHeader(p + i, &h)) continue;
        const size_t next = i + static_cast<size_t>(h.length);
        FrameHeader h2;
        if (next + 4 <= n) {
            if (!ParseFrameHeader(p + next, &h2) || !SameStream(h, h2)) continue;
        } else if (!complete) {
            return -1;  // undecided: the caller reads more
        }
        *out = h;
        return static_cast<int64_t>(i);
    }
    return -1;
}

// The most frames `bytes` of a stream like `h` can hold: a CBR stream's
// frames are as long as its first, less the padding byte; others may go down
// to 8 kbit/s.
int64_t MostFrames(const FrameHeader& h, bool cbr, int64_t bytes) {
    FrameHeader low = h;
    if (!cbr) {
        const bool half = h.layer == 3 && h.version != 1;
        low.length = h.layer == 1 ? 12 * 8000 / h.sampleRate * 4 : (half ? 72 : 144) * 8000 / h.sampleRate;
    }
    return bytes / std::max(low.length - (cbr ? 1 : 0), 1) + 1;
}

// Xing/Info or VBRI header in the first frame. `statedBytes` receives the
// stream size the header states (0 when it states none).
bool ReadVbrHeader(std::string_view frame, const FrameHeader& h, StreamInfo* s, int64_t* statedBytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(frame.data());
    const size_t n = frame.size();
    const bool mono = h.mode == 3;
    const size_t side = h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    for (size_t off : {4 + side, 4 + side + 2}) {
        if (off + 8 > n) continue;
        const std::string_view id = frame.substr(off, 4);
        if (id != "Xing" && id != "Info") continue;
        const uint32_t flags = Be32(p + off + 4);
        size_t q = off + 8;
        if (!(flags & 1) || q + 4 > n) return false;
        const int64_t frames = Be32(p + q);
        q += 4;
        if ((flags & 2) && q + 4 <= n) *statedBytes = Be32(p + q);
        if (flags & 2) q += 4;
        if (flags & 4) q += 100;
        if (flags & 8) q += 4;
        int64_t samples = frames * h.samples;
        // LAME tag: encoder delay and padding (12 bits each) at +21.
        if (q + 24 <= n && frame.substr(q, 4) == "LAME") {
            const int64_t delay = (p[q + 21] << 4) | (p[q + 22] >> 4);
            const int64_t padding = ((p[q + 22] & 0x0F) << 8) | p[q + 23];
            if (delay + padding < samples) samples -= delay + padding;
        }
        s->frames = frames;
        s->lengthMs = samples * 1000 / h.sampleRate;
        s->vbr = id == "Xing";
        return true;
    }
    if (36 + 18 <= n && frame.substr(36, 4) == "VBRI") {
        *statedBytes = Be32(p + 36 + 10);
        s->frames = Be32(p + 36 + 14);
        s->lengthMs = s->frames * h.samples * 1000 / h.sampleRate;
        s->vbr = true;
        return true;
    }
    return false;
}

// Counts the frames in [from, end) of the file, reading it in blocks (so
// memory stays small for long streams); junk between frames is skipped.
void ScanFrames(const InputFile& file, int64_t from, int64_t end, const FrameHeader& first,
                StreamInfo* s) {
    constexpr int64_t kBlock = 1 << 20;
    constexpr int64_t kMaxFrame = 4096;  // longer than any frame of a fixed bit rate
    std::string buf;
    int64_t bufStart = from;
    int64_t frames = 0, samples = 0, bytes = 0;
    int64_t pos = from;
    while (pos + 4 <= end) {
        if (pos + kMaxFrame > bufStart + static_cast<int64_t>(buf.size()) &&
            bufStart + static_cast<int64_t>(buf.size()) < end) {
            bufStart = pos;
            buf = file.Read(pos, std::min(kBlock, end - pos));
            if (buf.size() < 4) break;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(buf.data()) + (pos - bufStart);
        const int64_t avail = bufStart + static_cast<int64_t>(buf.size()) - pos;
        if (avail < 4) break;
        FrameHeader h;
        if (p[0] == 0xFF && ParseFrameHeader(p, &h) && SameStream(h, first) && h.length <= avail) {
            ++frames;
            samples += h.samples;
            bytes += h.length;
            pos += h.length;
        } else {
            // Resynchronise at the next 0xFF byte.
            const void* next = std::memchr(p + 1, 0xFF, static_cast<size_t>(avail - 1));
            pos = next ? bufStart + (static_cast<const unsigned char*>(next) -
                                     reinterpret_cast<const unsigned char*>(buf.data()))
                       : bufStart + static_cast<int64_t>(buf.size());
        }
    }
    s->frames = frames;
    s->lengthMs = samples * 1000 / first.sampleRate;
    s->averageKbps =
        samples > 0 ? static_cast<int>(bytes * 8 * first.sampleRate / samples / 1000) : 0;
}

// The Xing/Info/VBRI frame is written by the encoder with its own channel
// mode and flags (FFmpeg's says stereo for a joint-stereo stream): the mode
// and the flags are those of the first audio frame after it.
void TakeAudioFrameFlags(const InputFile& file, std::string_view window, int64_t first,
                         StreamInfo* s) {
    const int64_t next = first + s->first.length;
    const std::string bytes = next + 4 <= static_cast<int64_t>(window.size())
                                  ? std::string(window.substr(static_cast<size_t>(next), 4))
                                  : file.Read(s->firstOffset + s->first.length, 4);
    FrameHeader h;
    if (bytes.size() < 4 ||
        !ParseFrameHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &h) ||
        !SameStream(h, s->first))
        return;
    s->first.crc = h.crc;
    s->first.priv = h.priv;
    s->first.mode = h.mode;
    s->first.modeExt = h.modeExt;
    s->first.copyright = h.copyright;
    s->first.original = h.original;
    s->first.emphasis = h.emphasis;
}

}  // namespace

bool ParseFrameHeader(const unsigned char* p, FrameHeader* h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int v = (p[1] >> 3) & 3;  // 0 = 2.5, 1 reserved, 2 = 2, 3 = 1
    const int l = (p[1] >> 1) & 3;  // 1 = III, 2 = II, 3 = I
    const int br = p[2] >> 4;
    const int sr = (p[2] >> 2) & 3;
    if (v == 1 || l == 0 || br == 0 || br == 15 || sr == 3 || (p[3] & 3) == 2) return false;
    h->version = v == 3 ? 1 : v == 2 ? 2 : 3;
    h->layer = 4 - l;
    h->crc = (p[1] & 1) ? 0 : 1;
    h->bitrate = kBitrates[h->version == 1 ? 0 : 1][h->layer - 1][br];
    h->sampleRate = kRates[h->version - 1][sr];
    const int pad = (p[2] >> 1) & 1;
    h->priv = p[2] & 1;
    h->mode = p[3] >> 6;
    h->modeExt = (p[3] >> 4) & 3;
    h->copyright = (p[3] >> 3) & 1;
    h->original = (p[3] >> 2) & 1;
    h->emphasis = p[3] & 3;
    if (h->layer == 1) {
        h->length = (12 * h->bitrate * 1000 / h->sampleRate + pad) * 4;
        h->samples = 384;
    } else {
        const bool half = h->layer == 3 && h->version != 1;
        h->length = (half ? 72 : 144) * h->bitrate * 1000 / h->sampleRate + pad;
        h->samples = half ? 576 : 1152;
    }
    return true;
}

StreamInfo MeasureStream(const InputFile& file, int64_t begin, int64_t end, Measure measure,
                         std::string_view head) {
    StreamInfo s;
    if (end > file.size()) end = file.size();
    // Skip ID3v2 tags at the start (there may be several).
    std::string owned;
    int64_t pos = begin;
    for (int k = 0; k < 4 && pos + 10 <= end; ++k) {
        std::string h = head.size() >= static_cast<size_t>(pos - begin) + 10
                            ? std::string(head.substr(pos - begin, 10))
                            : file.Read(pos, 10);
        const int64_t size = Id3v2TotalSize(h);
        if (size == 0) break;
        pos += size;
    }
    if (pos >= end) return s;
    const TailLayout tail = ReadTail(file, pos, end);
    const int64_t streamEnd = tail.audioEnd;
    if (streamEnd <= pos) return s;
    const int64_t streamBytes = streamEnd - pos;

    // Find the first frame in a growing window.
    std::string window;
    int64_t first = -1;
    for (int64_t want : {int64_t(6 << 10), int64_t(64 << 10), int64_t(1 << 20), int64_t(8 << 20)}) {
        const int64_t len = std::min(want, streamBytes);
        const size_t have =
            head.size() > static_cast<size_t>(pos - begin) ? head.size() - (pos - begin) : 0;
        window = have >= static_cast<size_t>(len) ? std::string(head.substr(pos - begin, len))
                                                  : file.Read(pos, len);
        first = FindFirstFrame(window, len == streamBytes, &s.first);
        if (first >= 0 || len == streamBytes) break;
    }
    if (first < 0) return s;
    s.found = true;
    s.firstOffset = pos + first;
    const std::string_view frame = std::string_view(window).substr(first, s.first.length);
    const int64_t audioBytes = streamEnd - s.firstOffset;
    int64_t statedBytes = 0;
    if (ReadVbrHeader(frame, s.first, &s, &statedBytes)) {
        TakeAudioFrameFlags(file, window, first, &s);
        // A header stating more frames than the bytes can hold, or more bytes
        // than there are (a file cut short), is not taken: the frames are
        // counted. (The stated size may take in the tags before the audio.)
        if (s.frames <= MostFrames(s.first, !s.vbr, audioBytes) &&
            statedBytes <= end - begin + s.first.length) {
            s.averageKbps =
                s.lengthMs > 0 ? static_cast<int>(audioBytes * 8 / s.lengthMs) : s.first.bitrate;
            return s;
        }
        const bool vbr = s.vbr;
        ScanFrames(file, s.firstOffset, streamEnd, s.first, &s);
        s.vbr = vbr;
        return s;
    }
    if (measure == Measure::kExact || audioBytes <= kFastScanLimit) {
        ScanFrames(file, s.firstOffset, streamEnd, s.first, &s);
        return s;
    }
    s.estimated = true;
    s.averageKbps = s.first.bitrate;
    s.lengthMs = audioBytes * 8 / s.first.bitrate;
    s.frames =
        audioBytes * 8 * s.first.sampleRate / (int64_t(s.first.samples) * s.first.bitrate * 1000);
    return s;
}

}  // namespace vbmp3::tags
