#include "platform/alsa_mixer.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace quorvex::platform {

namespace {
constexpr const char* kElementNames[4] = {"Master", "PCM", "CD", "Synth"};
constexpr int kLines = 4;
// How long Close waits for a stalled device thread before leaving it.
constexpr auto kCloseWait = std::chrono::milliseconds(1000);
// How often a device that went away (the sound server ended) is tried again.
constexpr int kReopenMs = 1000;
}  // namespace

struct AlsaMixer::Shared {
    struct Line {
        bool present = false;
        long minimum = 0;
        long maximum = 0;
        uint32_t value = 0;   // relative to the minimum
        bool pending = false;  // a write waits for the thread
        uint32_t pendingValue = 0;
    };

    std::mutex m;
    std::condition_variable cv;
    bool openDone = false;
    bool openOk = false;
    bool stop = false;
    bool exited = false;
    bool noticePosted = false;
    std::array<Line, kLines> lines;
    // Posts the outside-change notice to the UI thread; cleared (under m)
    // before the mixer object goes away.
    std::function<void()> post;
    int wakeFd = -1;

    ~Shared() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    void Wake() const {
        const uint64_t one = 1;
        if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
        }
    }
};

namespace {

using Shared = AlsaMixer::Shared;

bool ReadElement(snd_mixer_elem_t* e, long minimum, uint32_t* out) {
    long best = minimum;
    bool any = false;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto ch = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (!snd_mixer_selem_has_playback_channel(e, ch)) continue;
        long v = 0;
        if (snd_mixer_selem_get_playback_volume(e, ch, &v) < 0) continue;
        best = any ? std::max(best, v) : v;
        any = true;
    }
    if (!any) return false;
    *out = static_cast<uint32_t>(std::max(0L, best - minimum));
    return true;
}

// Opens the mixer of device and finds the lines in it; on the first open
// (first) the lines found are marked present with their bounds. Null when
// the device cannot be opened.
snd_mixer_t* OpenDevice(Shared& s, const std::string& device,
                        std::array<snd_mixer_elem_t*, kLines>& elems, bool first) {
    snd_mixer_t* h = nullptr;
    if (snd_mixer_open(&h, 0) < 0) return nullptr;
    if (snd_mixer_attach(h, device.c_str()) < 0 ||
        snd_mixer_selem_register(h, nullptr, nullptr) < 0 || snd_mixer_load(h) < 0) {
        snd_mixer_close(h);
        return nullptr;
    }
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    std::lock_guard<std::mutex> lock(s.m);
    for (int i = 0; i < kLines; ++i) {
        elems[i] = nullptr;
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, kElementNames[i]);
        snd_mixer_elem_t* e = snd_mixer_find_selem(h, id);
        long lo = 0, hi = 0;
        Shared::Line& line = s.lines[i];
        uint32_t value = 0;
        if (e == nullptr || !snd_mixer_selem_has_playback_volume(e) ||
            snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0 || hi <= lo ||
            hi - lo > INT32_MAX || !ReadElement(e, lo, &value)) {
            continue;
        }
        // A line that came back with other bounds is not used (the program
        // holds the first ones); one that was not there at first stays out.
        if (!first && (!line.present || lo != line.minimum || hi != line.maximum)) continue;
        elems[i] = e;
        if (first) {
            line.present = true;
            line.minimum = lo;
            line.maximum = hi;
            line.value = value;
        }
    }
    return h;
}

// True when the mixer's descriptors say the device has gone (a sound server
// that ended: its descriptors report a hang-up at once, for ever).
bool HungUp(snd_mixer_t* h, pollfd* fds, int count) {
    unsigned short revents = 0;
    if (count <= 0) return false;
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) return true;
    }
    return snd_mixer_poll_descriptors_revents(h, fds, static_cast<unsigned int>(count), &revents) < 0 ||
           (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

void Work(std::shared_ptr<Shared> s, std::string device) {
    std::array<snd_mixer_elem_t*, kLines> elems{};
    snd_mixer_t* h = OpenDevice(*s, device, elems, true);
    const bool ok = h != nullptr;
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->openDone = true;
        s->openOk = ok;
    }
    s->cv.notify_all();

    std::vector<pollfd> fds;
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextTry;  // without the device: when to try it again
    auto loseDevice = [&] {
        snd_mixer_close(h);
        h = nullptr;
        elems.fill(nullptr);
        nextTry = Clock::now() + std::chrono::milliseconds(kReopenMs);
    };
    while (ok) {
        // Without the device (it went away) only the wake-up is waited on,
        // and the device is tried again every kReopenMs; writes meanwhile
        // wait for it.
        const int n = h != nullptr ? snd_mixer_poll_descriptors_count(h) : 0;
        fds.assign(static_cast<size_t>(std::max(n, 0)) + 1, pollfd{});
        fds[0] = {s->wakeFd, POLLIN, 0};
        const int got = n > 0 ? snd_mixer_poll_descriptors(h, fds.data() + 1, n) : 0;
        // Without descriptors the values are looked at twice a second.
        int timeout = 500;
        if (h == nullptr) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTry - Clock::now());
            timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, kReopenMs));
        }
        const int r = ::poll(fds.data(), static_cast<nfds_t>(std::max(got, 0)) + 1, timeout);
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            if (::read(s->wakeFd, &count, sizeof count) < 0) {
            }
        }
        {
            std::lock_guard<std::mutex> lock(s->m);
            if (s->stop) break;
        }
        if (h != nullptr && r > 0 && HungUp(h, fds.data() + 1, got)) {
            loseDevice();
            continue;
        }
        if (h == nullptr) {
            if (Clock::now() < nextTry) continue;
            nextTry = Clock::now() + std::chrono::milliseconds(kReopenMs);
            h = OpenDevice(*s, device, elems, false);
            if (h == nullptr) continue;
        }
        std::array<std::pair<bool, uint32_t>, kLines> writes{};
        {
            std::lock_guard<std::mutex> lock(s->m);
            for (int i = 0; i < kLines; ++i) {
                Shared::Line& line = s->lines[i];
                if (!line.pending || elems[i] == nullptr) continue;
                writes[i] = {true, line.pendingValue};
                line.value = line.pendingValue;
                line.pending = false;
            }
        }
        for (int i = 0; i < kLines; ++i) {
            if (!writes[i].first) continue;
            const Shared::Line& line = s->lines[i];  // bounds never change
            snd_mixer_selem_set_playback_volume_all(elems[i], line.minimum + writes[i].second);
        }
        if (snd_mixer_handle_events(h) < 0) {
            loseDevice();
            continue;
        }
        std::lock_guard<std::mutex> lock(s->m);
        bool moved = false;
        for (int i = 0; i < kLines; ++i) {
            Shared::Line& line = s->lines[i];
            uint32_t v = 0;
            if (elems[i] == nullptr || line.pending || !ReadElement(elems[i], line.minimum, &v))
                continue;
            if (v != line.value) {
                line.value = v;
                moved = true;
            }
        }
        if (moved && s->post && !s->noticePosted) {
            s->noticePosted = true;
            s->post();
        }
    }
    if (h != nullptr) snd_mixer_close(h);
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->exited = true;
    }
    s->cv.notify_all();
}

}  // namespace

AlsaMixer::AlsaMixer(std::string device, int openTimeoutMs, QObject* parent)
    : QObject(parent), device_(std::move(device)), openTimeoutMs_(openTimeoutMs) {}

AlsaMixer::~AlsaMixer() { Close(); }

bool AlsaMixer::Open() {
    if (state_ != 0) return state_ == 1;
    auto s = std::make_shared<Shared>();
    s->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s->wakeFd < 0) {
        qCWarning(lcPlatform, "mixer: no wake-up descriptor: %s", std::strerror(errno));
        state_ = 2;
        return false;
    }
    s->post = [this, weak = std::weak_ptr<Shared>(s)] {
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                const std::shared_ptr<Shared> now = weak.lock();
                if (!now || now != s_) return;  // closed since
                {
                    std::lock_guard<std::mutex> lock(now->m);
                    now->noticePosted = false;
                }
                if (onOutsideChange) onOutsideChange();
            },
            Qt::QueuedConnection);
    };
    s_ = s;
    std::thread(Work, s, device_).detach();
    std::unique_lock<std::mutex> lock(s->m);
    const bool answered = s->cv.wait_for(lock, std::chrono::milliseconds(openTimeoutMs_),
                                         [&s] { return s->openDone; });
    state_ = answered && s->openOk ? 1 : 2;
    if (!answered) {
        qCWarning(lcPlatform, "mixer %s: no answer within %d ms", device_.c_str(), openTimeoutMs_);
    } else if (!s->openOk) {
        qCWarning(lcPlatform, "mixer %s: cannot open", device_.c_str());
    } else {
        qCDebug(lcPlatform, "mixer %s open", device_.c_str());
    }
    if (state_ == 2) {
        // A device that did not answer in time counts as missing; its
        // thread ends when (if ever) it does.
        s->stop = true;
        s->post = nullptr;
        s->Wake();
    }
    return state_ == 1;
}

void AlsaMixer::Close() {
    if (!s_) return;
    std::shared_ptr<Shared> s = std::move(s_);
    state_ = 0;
    std::unique_lock<std::mutex> lock(s->m);
    s->stop = true;
    s->post = nullptr;
    s->Wake();
    // The thread holds its own reference; a stalled one is left to end.
    s->cv.wait_for(lock, kCloseWait, [&s] { return s->exited; });
}

bool AlsaMixer::GetControl(MixerLine line, MixerControl* control) {
    const int i = static_cast<int>(line);
    if (state_ != 1 || i < 0 || i >= kLines || control == nullptr) return false;
    std::lock_guard<std::mutex> lock(s_->m);
    const Shared::Line& l = s_->lines[i];
    if (!l.present) return false;
    *control = MixerControl{i, 0, static_cast<int32_t>(l.maximum - l.minimum)};
    return true;
}

bool AlsaMixer::ReadValue(const MixerControl& control, uint32_t* value) {
    if (state_ != 1 || control.id < 0 || control.id >= kLines || value == nullptr) return false;
    std::lock_guard<std::mutex> lock(s_->m);
    const Shared::Line& l = s_->lines[control.id];
    if (!l.present) return false;
    *value = l.pending ? l.pendingValue : l.value;
    return true;
}

bool AlsaMixer::WriteValue(const MixerControl& control, uint32_t value) {
    if (state_ != 1 || control.id < 0 || control.id >= kLines) return false;
    {
        std::lock_guard<std::mutex> lock(s_->m);
        Shared::Line& l = s_->lines[control.id];
        if (!l.present) return false;
        l.pending = true;
        l.pendingValue =
            std::min<uint32_t>(value, static_cast<uint32_t>(l.maximum - l.minimum));
    }
    s_->Wake();
    return true;
}

}  // namespace quorvex::platform
