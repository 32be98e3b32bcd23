#include "coded_source.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "internal.h"
#include "log.h"

namespace vbmp3::engine {
namespace {

// The module beside libvbmp3.so: beside the name it was loaded by, else
// beside the file that name links to (a program folder may link the
// library from the build).
void* LoadModule() {
    Dl_info info{};
    const std::string file = "libvbmp3_coded.so";
    if (!dladdr(reinterpret_cast<void*>(&LoadModule), &info) || !info.dli_fname)
        return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::filesystem::path self(info.dli_fname);
    void* h = dlopen((self.parent_path() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(self, ec);
    if (!h && !ec) h = dlopen((real.parent_path() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    return h;
}

// Loaded once, never unloaded (its sources may live until exit).
QuorvexVbmp3CodedOpen ModuleOpen() {
    static std::once_flag once;
    static QuorvexVbmp3CodedOpen open = nullptr;
    std::call_once(once, [] {
        if (void* h = LoadModule()) open = reinterpret_cast<QuorvexVbmp3CodedOpen>(dlsym(h, "quorvex_vbmp3_coded_open"));
        if (!open) QLOG_ERROR("vbmp3", "no FFmpeg formats: libvbmp3_coded.so: %s", dlerror());
    });
    return open;
}

bool Is(const unsigned char* p, const char* magic) { return std::memcmp(p, magic, std::strlen(magic)) == 0; }

}  // namespace

CodedFormat SniffCoded(const std::string& path) {
    // Non-blocking, regular files only: a FIFO must not hang us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CodedFormat::None;
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);  // two small reads: no read-ahead
    struct stat st;
    unsigned char h[40] = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, h, sizeof h, 0) == sizeof h;
    // FLAC, APE and TTA files may carry an ID3v2 tag in front.
    if (ok && Is(h, "ID3") && h[3] < 0xFF && !((h[6] | h[7] | h[8] | h[9]) & 0x80)) {
        const off_t size = (off_t{h[6]} << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
        ok = ::pread(fd, h, sizeof h, 10 + size + ((h[5] & 0x10) ? 10 : 0)) == sizeof h;
    }
    ::close(fd);
    if (!ok) return CodedFormat::None;
    if (Is(h, "fLaC")) return CodedFormat::Flac;
    if (Is(h, "OggS")) {
        // The first packet of the first page names the coding.
        const unsigned char* p = h + 28;
        return Is(p, "\x01vorbis") ? CodedFormat::OggVorbis
               : Is(p, "OpusHead")  ? CodedFormat::OggOpus
               : Is(p, "\x7f" "FLAC")  ? CodedFormat::OggFlac
                                     : CodedFormat::OggOther;
    }
    if (Is(h + 4, "ftyp")) return CodedFormat::Mp4;
    if (Is(h, "MAC ")) return CodedFormat::Ape;
    if (Is(h, "wvpk")) return CodedFormat::WavPack;
    if (Is(h, "TTA1")) return CodedFormat::Tta;
    if (Is(h, "MPCK") || Is(h, "MP+")) return CodedFormat::Musepack;
    if (Is(h, "caff")) return CodedFormat::Caf;
    if (Is(h, "tBaK")) return CodedFormat::Tak;
    if (Is(h, "DSD ")) return CodedFormat::Dsf;
    if (Is(h, "FRM8") && Is(h + 12, "DSD ")) return CodedFormat::Dff;
    if (Is(h, "FORM") && (Is(h + 8, "AIFF") || Is(h + 8, "AIFC"))) return CodedFormat::Aiff;
    // AAC: ADIF, or ADTS (an MPEG-like sync word with layer 0, which MPEG audio lacks).
    if (Is(h, "ADIF") || (h[0] == 0xFF && (h[1] & 0xF6) == 0xF0)) return CodedFormat::Aac;
    return CodedFormat::None;
}

std::unique_ptr<Source> OpenCoded(const std::string& path) {
    QuorvexVbmp3CodedOpen open = ModuleOpen();
    Source* s = nullptr;
    if (!open || !open(path.c_str(), &s)) return nullptr;
    return std::unique_ptr<Source>(s);
}

}  // namespace vbmp3::engine

namespace vbmp3::internal {

bool CodedStreamInfo(const std::string& path, MpegInfo* info) {
    const auto s = engine::OpenCoded(path);
    if (!s) return false;
    const engine::SourceInfo& si = s->info();
    struct stat st;
    std::memset(info, 0, sizeof *info);
    int32_t* v = info->value;
    v[8] = si.bitRateKbps;
    v[9] = si.rate;
    v[10] = 1;
    v[11] = ::stat(path.c_str(), &st) == 0 ? static_cast<int32_t>(std::min<int64_t>(st.st_size, INT32_MAX)) : 0;
    v[13] = si.rate > 0 ? static_cast<int32_t>(si.frames / si.rate) : 0;
    return true;
}

}  // namespace vbmp3::internal
