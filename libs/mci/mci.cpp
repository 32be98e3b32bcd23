// mciSendString: parses a command and runs it on the device its alias names.
#include "mci.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "backends.h"
#include "output.h"
#include "cd_source.h"
#include "command.h"
#include "result_text.h"
#include "smf.h"
#include "playback.h"

namespace quorvex::mci {
namespace {

struct Device {
    std::unique_ptr<Playback> playback;
    CdSource* cd = nullptr;  // set for CD audio
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Device> devices;  // by aliasKey
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int openDevice(const Command& cmd, Device& dev) {
    std::unique_ptr<Source> source;
    int64_t startMs = 0;
    std::string drive;
    int track = 0;
    if (!cmd.sequencer && splitCdTrackPath(cmd.path, &drive, &track)) {
        int error = 0;
        std::unique_ptr<CdDisc> disc = CdDisc::open(drive, &error);
        if (!disc) return error;
        const CdTrackInfo* t = disc->track(track);
        if (!t || !t->audio) return MCI_ERR_FILE_NOT_FOUND;
        startMs = CdSource::msForLsn(t->startLsn);
        auto cd = std::make_unique<CdSource>(std::move(disc));
        dev.cd = cd.get();
        source = std::move(cd);
    } else {
        if (!isRegularFile(cmd.path)) return MCI_ERR_FILE_NOT_FOUND;
        const bool midi = MidiSequence::looksLikeMidi(cmd.path);
        if (cmd.sequencer && !midi) return MCI_ERR_INVALID_FILE;
        if (const int r = midi ? CreateMidiSource(cmd.path, source)
                               : CreateFfmpegSource(cmd.path, source))
            return r;
    }
    dev.playback = std::make_unique<Playback>(std::move(source));
    dev.playback->setPosition(startMs);
    return MCI_OK;
}

const char* modeWord(Mode m) {
    switch (m) {
        case Mode::Playing:
            return "playing";
        case Mode::Paused:
            return "paused";
        case Mode::NotReady:
            return "not ready";
        case Mode::Stopped:
            break;
    }
    return "stopped";
}

int status(const Command& cmd, Device& dev, std::string& reply) {
    Playback& pb = *dev.playback;
    if (cmd.item == Command::Item::Mode) {
        reply = modeWord(pb.mode());
        return MCI_OK;
    }
    if (cmd.track >= 0) {
        if (!dev.cd) return MCI_ERR_UNSUPPORTED_FUNCTION;
        const CdTrackInfo* t = dev.cd->disc().track(cmd.track);
        if (!t) return MCI_ERR_OUTOFRANGE;
        const int64_t ms = cmd.item == Command::Item::Length ? CdSource::msForLsn(t->sectors)
                                                             : CdSource::msForLsn(t->startLsn);
        reply = std::to_string(ms);
        return MCI_OK;
    }
    reply = std::to_string(cmd.item == Command::Item::Length ? pb.lengthMs() : pb.positionMs());
    return MCI_OK;
}

int run(const Command& cmd, std::string& reply) {
    Registry& reg = registry();
    const std::string key = aliasKey(cmd.alias);
    auto it = reg.devices.find(key);
    if (cmd.verb == Command::Verb::Open) {
        if (it != reg.devices.end()) return MCI_ERR_DUPLICATE_ALIAS;
        Device dev;
        if (const int r = openDevice(cmd, dev)) return r;
        reg.devices.emplace(key, std::move(dev));
        return MCI_OK;
    }
    if (it == reg.devices.end()) return MCI_ERR_INVALID_DEVICE_NAME;
    Device& dev = it->second;
    switch (cmd.verb) {
        case Command::Verb::Set:
            return MCI_OK;  // the only time format is ms
        case Command::Verb::Status:
            return status(cmd, dev, reply);
        case Command::Verb::Play:
            return dev.playback->play(cmd.from);
        case Command::Verb::Pause:
            dev.playback->pause();
            return MCI_OK;
        case Command::Verb::Stop:
            dev.playback->stop();
            return MCI_OK;
        case Command::Verb::Close:
            reg.devices.erase(it);
            return MCI_OK;
        case Command::Verb::Open:
            break;
    }
    return MCI_OK;
}

// Runs a parsed command under the registry's lock.
int runLocked(const Command& cmd, std::string& text) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    try {
        return run(cmd, text);
    } catch (const std::bad_alloc&) {
        return MCI_ERR_OUT_OF_MEMORY;
    } catch (...) {
        return MCI_ERR_HARDWARE;
    }
}

bool isAliasWord(const char* alias) {
    if (!alias || !*alias) return false;
    for (const char* p = alias; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') return false;
    return true;
}

}  // namespace
}  // namespace quorvex::mci

extern "C" int32_t mciSendString(const char* command, char* reply, int32_t replySize) {
    using namespace quorvex::mci;
    if (reply && replySize > 0) reply[0] = '\0';
    Command cmd;
    if (const int r = parseCommand(command, cmd)) return reportResult(command, r);
    std::string text;
    const int r = runLocked(cmd, text);
    if (r == MCI_OK && reply && replySize > 0) {
        const size_t n = std::min(text.size(), size_t(replySize) - 1);
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    return reportResult(command, r);
}

extern "C" int32_t mciOpenFile(const char* path, int32_t sequencer, const char* alias) {
    using namespace quorvex::mci;
    if (!path || !*path) return MCI_ERR_FILENAME_REQUIRED;
    if (!isAliasWord(alias)) return MCI_ERR_MISSING_DEVICE_NAME;
    Command cmd;
    cmd.verb = Command::Verb::Open;
    cmd.path = path;
    cmd.sequencer = sequencer != 0;
    cmd.alias = alias;
    std::string text;
    const int r = runLocked(cmd, text);
    return r == MCI_OK ? r : reportResult(("open " + std::string(path)).c_str(), r);
}

extern "C" int32_t mciSetOutputDevice(const char* id) {
    try {
        return quorvex::audio::SetChosenDevice(id ? id : "") ? MCI_OK : MCI_ERR_UNRECOGNIZED_KEYWORD;
    } catch (...) {
        return MCI_ERR_OUT_OF_MEMORY;
    }
}

extern "C" int32_t mciGetOutputFallbacks(void) {
    try {
        return static_cast<int32_t>(quorvex::audio::ChosenDeviceFallbacks());
    } catch (...) {
        return 0;
    }
}
