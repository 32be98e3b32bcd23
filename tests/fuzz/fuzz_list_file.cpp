// The list file "Quorvex.m3u": read, written back, read again. Rows must
// survive the round trip as they are (what a restart does to them).
#include <QString>

#include "fuzz_support.h"
#include "playlist/playlists.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzz::WriteInput("Quorvex.m3u", data, size));
    playlist::Playlists first;
    first.ReadListFile(path);
    const QString again = QString::fromStdString(fuzz::ScratchDir() + "again.m3u");
    if (!first.WriteListFile(again)) fuzz::Fail("the list file cannot be written");
    playlist::Playlists second;
    second.ReadListFile(again);
    for (int k = 0; k < 3; ++k) {
        if (first.rowCount(k) != second.rowCount(k))
            fuzz::Fail("rows moved between lists after writing the list file back");
        for (int i = 0; i < first.rowCount(k); ++i) {
            if (first.list(k).row(i).pathBytes() != second.list(k).row(i).pathBytes())
                fuzz::Fail("a row changed after writing the list file back");
        }
    }
    return 0;
}
