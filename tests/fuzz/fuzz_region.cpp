// The skin's region file (the window outline).
#include <QString>

#include "fuzz_support.h"
#include "mainwindow/skin.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzz::WriteInput("skin.rgn", data, size));
    const mainwindow::RegionResult r = mainwindow::ReadRegionFile(path);
    if (r.status == mainwindow::RegionStatus::Ok && r.region.isEmpty())
        fuzz::Fail("an accepted region is empty");
    return 0;
}
