#include "soundfont.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quorvex::mci {

namespace fs = std::filesystem;

std::string programFolder() {
    if (const char* home = std::getenv("QUORVEX_HOME"); home && *home) return home;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&programFolder), &info) && info.dli_fname)
        return fs::path(info.dli_fname).parent_path().string();
    return {};
}

namespace {
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);  // follows links
}
bool hasSf2Extension(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".sf2";
}
}  // namespace

std::string findSoundfont() {
    const std::string folder = programFolder();
    if (!folder.empty()) {
        const fs::path own = fs::path(folder) / "Quorvex.sf2";
        if (isFile(own)) return own.string();
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (hasSf2Extension(it->path()) && isFile(it->path())) found.push_back(it->path());
        if (!found.empty()) return std::min_element(found.begin(), found.end())->string();
    }
    for (const char* p :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (isFile(p)) return p;
    return {};
}

}  // namespace quorvex::mci
