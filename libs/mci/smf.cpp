#include "smf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quorvex::mci {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // 120 beats per minute
// Far above any real MIDI file; a larger one is not read into memory.
constexpr off_t kMaxSmfBytes = 64 << 20;

// A regular file only, opened without waiting on a FIFO's writer; its size
// in *size. -1 for anything else.
int openRegular(const std::string& path, off_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

// Reads up to n bytes from the start of fd; the count read.
size_t readHead(int fd, uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(done));
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Reads a variable-length quantity (at most four bytes); false at the end.
bool readVlq(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = *p++;
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The SMF inside an RMID file's "data" chunk, or the image itself.
bool unwrapRiff(const uint8_t*& data, size_t& size) {
    if (size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF") return true;
    if (std::string(reinterpret_cast<const char*>(data) + 8, 4) != "RMID") return false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint32_t len = le32(data + pos + 4);
        if (std::string(reinterpret_cast<const char*>(data) + pos, 4) == "data") {
            data += pos + 8;
            size = std::min<size_t>(len, size - pos - 8);
            return true;
        }
        pos += 8 + size_t(len) + (len & 1);
    }
    return false;
}

}  // namespace

void MidiSequence::clear() {
    events_.clear();
    sysex_.clear();
    tempo_.clear();
    endTick_ = 0;
    division_ = 0;
    usPerTickSmpte_ = 0;
}

bool MidiSequence::load(const std::string& path) {
    off_t size = 0;
    const int fd = openRegular(path, &size);
    std::vector<uint8_t> data;
    bool ok = fd >= 0 && size <= kMaxSmfBytes;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        data.resize(readHead(fd, data.data(), data.size()));
    }
    if (fd >= 0) ::close(fd);
    if (!ok) {
        clear();
        return false;
    }
    return parse(data.data(), data.size());
}

bool MidiSequence::looksLikeMidi(const std::string& path) {
    off_t size = 0;
    const int fd = openRegular(path, &size);
    if (fd < 0) return false;
    uint8_t head[12] = {};
    const size_t n = readHead(fd, head, sizeof head);
    ::close(fd);
    if (n >= 4 && std::equal(head, head + 4, "MThd")) return true;
    return n == 12 && std::equal(head, head + 4, "RIFF") && std::equal(head + 8, head + 12, "RMID");
}

bool MidiSequence::parse(const uint8_t* data, size_t size) {
    clear();
    if (!unwrapRiff(data, size)) return false;
    if (size < 14 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd") return false;
    const uint32_t headLen = be32(data + 4);
    if (headLen < 6 || headLen > size - 8) return false;
    const uint16_t tracks = uint16_t(data[10] << 8 | data[11]);
    const uint16_t division = uint16_t(data[12] << 8 | data[13]);
    if (division & 0x8000) {
        const int fps = -int(int8_t(division >> 8));
        const int perFrame = division & 0xff;
        if (fps <= 0 || perFrame == 0) return false;
        usPerTickSmpte_ = 1e6 / (fps == 29 ? 29.97 : fps) / perFrame;
    } else {
        if (division == 0) return false;
        division_ = division;
    }

    std::vector<Tempo> tempos;
    size_t pos = 8 + size_t(headLen);
    uint16_t track = 0;
    while (track < tracks && pos + 8 <= size) {
        const uint32_t len = be32(data + pos + 4);
        const size_t avail = std::min<size_t>(len, size - pos - 8);
        if (std::string(reinterpret_cast<const char*>(data) + pos, 4) == "MTrk") {
            parseTrack(data + pos + 8, avail, track, tempos);
            ++track;
        }
        pos += 8 + avail;
    }
    if (track == 0) {
        clear();
        return false;
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });

    // Tempo map: the last tempo given for a tick wins.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    tempo_.push_back({0, 0, kDefaultTempo});
    for (const Tempo& t : tempos) {
        if (t.tick == tempo_.back().tick) {
            tempo_.back().usPerQuarter = t.usPerQuarter;
            continue;
        }
        const Tempo& prev = tempo_.back();
        const int64_t us = prev.us + int64_t(t.tick - prev.tick) * prev.usPerQuarter / division_;
        tempo_.push_back({t.tick, us, t.usPerQuarter});
    }
    return true;
}

bool MidiSequence::parseTrack(const uint8_t* p, size_t size, uint16_t /*track*/,
                              std::vector<Tempo>& tempos) {
    const uint8_t* end = p + size;
    uint64_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta = 0;
        if (!readVlq(p, end, delta)) break;
        tick += delta;
        if (tick > 0xffffffffu) break;
        if (p >= end) break;
        uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else if (running) {
            status = running;
        } else {
            break;  // data byte without a status
        }
        if (status < 0xf0) {
            running = status;
            const int need =
                (status & 0xe0) == 0xc0 ? 1 : 2;  // program change, channel pressure: 1
            if (end - p < need) break;
            MidiEvent e;
            e.tick = uint32_t(tick);
            e.status = status;
            e.data1 = p[0] & 0x7f;
            e.data2 = need == 2 ? (p[1] & 0x7f) : 0;
            p += need;
            events_.push_back(e);
        } else if (status == 0xf0 || status == 0xf7) {
            running = 0;
            uint32_t len = 0;
            if (!readVlq(p, end, len) || len > size_t(end - p)) break;
            if (status == 0xf0) {
                std::vector<uint8_t> msg(p, p + len);
                if (!msg.empty() && msg.back() == 0xf7) msg.pop_back();
                MidiEvent e;
                e.tick = uint32_t(tick);
                e.status = 0xf0;
                e.sysex = uint32_t(sysex_.size());
                sysex_.push_back(std::move(msg));
                events_.push_back(e);
            }
            p += len;
        } else if (status == 0xff) {
            running = 0;
            if (p >= end) break;
            const uint8_t type = *p++;
            uint32_t len = 0;
            if (!readVlq(p, end, len) || len > size_t(end - p)) break;
            if (type == 0x51 && len == 3 && division_ != 0) {
                const uint32_t t = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (t > 0) tempos.push_back({uint32_t(tick), 0, t});
            }
            p += len;
            if (type == 0x2f) break;  // end of track
        } else {
            break;  // system real-time/common bytes have no place in a file
        }
        endTick_ = std::max(endTick_, uint32_t(tick));
    }
    endTick_ = std::max(endTick_, uint32_t(std::min<uint64_t>(tick, 0xffffffffu)));
    return true;
}

int64_t MidiSequence::tickToUs(uint32_t tick) const {
    if (usPerTickSmpte_ > 0) return int64_t(tick * usPerTickSmpte_);
    if (tempo_.empty() || division_ == 0) return 0;
    auto it = std::upper_bound(tempo_.begin(), tempo_.end(), tick,
                               [](uint32_t t, const Tempo& m) { return t < m.tick; });
    const Tempo& m = *(it - 1);
    return m.us + int64_t(tick - m.tick) * m.usPerQuarter / division_;
}

}  // namespace quorvex::mci
