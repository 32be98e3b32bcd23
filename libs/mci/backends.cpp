#include "backends.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "log.h"
#include "mci.h"

namespace quorvex::mci {

namespace {

// The folder of libmci.so: the modules lie beside it.
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path().string();
    return {};
}

struct Module {
    const char* file;
    std::once_flag once;
    void* handle = nullptr;
};
Module g_midi{"libmci_midi.so", {}, nullptr};
Module g_ffmpeg{"libmci_ffmpeg.so", {}, nullptr};

// Loaded once, never unloaded (its objects may live until exit).
void* Load(Module& m) {
    std::call_once(m.once, [&m] {
        const std::string folder = OwnFolder();
        m.handle = dlopen((folder.empty() ? std::string(m.file) : folder + "/" + m.file).c_str(),
                          RTLD_NOW | RTLD_LOCAL);
        if (!m.handle) QLOG_ERROR("mci", "cannot load %s: %s", m.file, dlerror());
    });
    return m.handle;
}

int Create(Module& m, const char* symbol, const std::string& path, std::unique_ptr<Source>& out) {
    void* h = Load(m);
    auto create = h ? reinterpret_cast<QuorvexMciCreate>(dlsym(h, symbol)) : nullptr;
    if (!create) {
        if (h) QLOG_ERROR("mci", "%s has no %s", m.file, symbol);
        return MCI_ERR_CANNOT_LOAD_DRIVER;
    }
    Source* s = nullptr;
    const int r = create(path.c_str(), &s);
    out.reset(s);
    return r;
}

}  // namespace

int CreateMidiSource(const std::string& path, std::unique_ptr<Source>& out) {
    return Create(g_midi, "quorvex_mci_midi_create", path, out);
}

int CreateFfmpegSource(const std::string& path, std::unique_ptr<Source>& out) {
    return Create(g_ffmpeg, "quorvex_mci_ffmpeg_create", path, out);
}

}  // namespace quorvex::mci
