// Single playlist files: the same bytes as .m3u (legacy text) and .m3u8. The
// rows then go through the list file as at exit and start: they must come
// back as they were.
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

    const QString listFile = folder + "Quorvex.m3u";
    if (!lists.WriteListFile(listFile)) fuzz::Fail("the list file cannot be written");
    playlist::Playlists again;
    again.ReadListFile(listFile);
    for (int k = 0; k < 3; ++k) {
        if (lists.rowCount(k) != again.rowCount(k))
            fuzz::Fail("rows moved between lists after a restart");
        for (int i = 0; i < lists.rowCount(k); ++i) {
            if (lists.list(k).row(i).pathBytes() != again.list(k).row(i).pathBytes())
                fuzz::Fail("a row changed after a restart");
        }
    }
    return 0;
}
