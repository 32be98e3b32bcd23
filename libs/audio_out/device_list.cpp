#include "device_list.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>

#include "log.h"
#include "output.h"

namespace quorvex::audio {

namespace {

// libpulse's introspection, loaded on the first listing (as the output
// loads its stream calls).
#define QUORVEX_PULSE_LIST_FUNCTIONS(X) \
    X(pa_context_connect) \
    X(pa_context_disconnect) \
    X(pa_context_get_sink_info_list) \
    X(pa_context_get_state) \
    X(pa_context_new) \
    X(pa_context_unref) \
    X(pa_mainloop_dispatch) \
    X(pa_mainloop_free) \
    X(pa_mainloop_get_api) \
    X(pa_mainloop_new) \
    X(pa_mainloop_poll) \
    X(pa_mainloop_prepare) \
    X(pa_operation_cancel) \
    X(pa_operation_get_state) \
    X(pa_operation_unref)

struct PulseList {
#define QUORVEX_PULSE_DECLARE(f) decltype(&::f) f = nullptr;
    QUORVEX_PULSE_LIST_FUNCTIONS(QUORVEX_PULSE_DECLARE)
#undef QUORVEX_PULSE_DECLARE
    bool ok = false;
};

const PulseList& Pl() {
    static const PulseList lib = [] {
        PulseList l;
        void* h = dlopen("libpulse.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!h) return l;
        bool all = true;
#define QUORVEX_PULSE_LOAD(f) all = all && (l.f = reinterpret_cast<decltype(&::f)>(dlsym(h, #f))) != nullptr;
        QUORVEX_PULSE_LIST_FUNCTIONS(QUORVEX_PULSE_LOAD)
#undef QUORVEX_PULSE_LOAD
        l.ok = all;
        return l;
    }();
    return lib;
}

struct SinkListing {
    std::vector<DeviceEntry> sinks;
    bool done = false;
};

}  // namespace

std::vector<DeviceEntry> ListPulseSinks(int timeoutMs) {
    const PulseList& pa = Pl();
    if (!pa.ok) return {};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    pa_mainloop* loop = pa.pa_mainloop_new();
    if (!loop) return {};
    pa_context* context = pa.pa_context_new(pa.pa_mainloop_get_api(loop), "Quorvex");
    SinkListing listing;
    pa_operation* op = nullptr;
    // Runs the loop until done() or the deadline; false on the deadline or
    // when the loop fails.
    auto runUntil = [&](auto done) {
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            if (pa.pa_mainloop_prepare(loop, static_cast<int>(std::min<int64_t>(left.count(), 100000))) < 0 ||
                pa.pa_mainloop_poll(loop) < 0 || pa.pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    };
    if (context && pa.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        runUntil([&] {
            const pa_context_state_t s = pa.pa_context_get_state(context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        }) &&
        pa.pa_context_get_state(context) == PA_CONTEXT_READY) {
        op = pa.pa_context_get_sink_info_list(
            context,
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* l = static_cast<SinkListing*>(data);
                if (eol != 0) {
                    l->done = true;
                    return;
                }
                if (!info || !info->name) return;
                const std::string id = std::string("pulse:") + info->name;
                if (!ParseDeviceId(id, nullptr, nullptr)) return;
                l->sinks.push_back({id, info->description && *info->description ? info->description : info->name});
            },
            &listing);
        if (op) runUntil([&] { return listing.done || pa.pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    }
    if (op) {
        if (pa.pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa.pa_operation_cancel(op);
        pa.pa_operation_unref(op);
    }
    if (context) {
        pa.pa_context_disconnect(context);
        pa.pa_context_unref(context);
    }
    pa.pa_mainloop_free(loop);
    if (!listing.done) {
        QLOG_DEBUG("audio", "no sink list from a sound server within %d ms", timeoutMs);
        return {};
    }
    return listing.sinks;
}

std::vector<DeviceEntry> ListAlsaDevices() {
    std::vector<DeviceEntry> out{{"alsa:default", "ALSA default"}};
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        const std::string hw = "hw:" + std::to_string(card);
        if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0) continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca(&cardInfo);
        std::string cardId = std::to_string(card), cardName = hw;
        if (snd_ctl_card_info(ctl, cardInfo) >= 0) {
            cardId = snd_ctl_card_info_get_id(cardInfo);
            cardName = snd_ctl_card_info_get_name(cardInfo);
        }
        snd_pcm_info_t* pcmInfo = nullptr;
        snd_pcm_info_alloca(&pcmInfo);
        int dev = -1;
        while (snd_ctl_pcm_next_device(ctl, &dev) >= 0 && dev >= 0) {
            snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(dev));
            snd_pcm_info_set_subdevice(pcmInfo, 0);
            snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_PLAYBACK);
            if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;  // no playback on this device
            const std::string pcmName = snd_pcm_info_get_name(pcmInfo);
            // By the card's id where it makes a name we take, else by number.
            std::string where = "CARD=" + cardId + ",DEV=" + std::to_string(dev);
            if (!ParseDeviceId("alsa:hw:" + where, nullptr, nullptr))
                where = std::to_string(card) + "," + std::to_string(dev);
            const std::string label = cardName + ": " + pcmName;
            out.push_back({"alsa:hw:" + where, label + " (hw)"});
            out.push_back({"alsa:plughw:" + where, label + " (plughw)"});
        }
        snd_ctl_close(ctl);
    }
    return out;
}

}  // namespace quorvex::audio
