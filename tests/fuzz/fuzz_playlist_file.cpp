// Single playlist files: the same bytes as .m3u (legacy text) and .m3u8.
#include <QString>

#include "fuzz_support.h"
#include "playlist/playlists.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("list.m3u", data, size);
    fuzz::WriteInput("list.m3u8", data, size);
    const QString folder = QString::fromStdString(fuzz::ScratchDir());
    playlist::Playlists lists;
    lists.LoadPlaylistFile(folder, "list.m3u", 0);
    lists.LoadPlaylistFile(folder, "list.m3u8", 1);
    return 0;
}
