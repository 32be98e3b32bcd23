// The skin loader: the skin file's keys through the profile functions.
#include <QString>

#include "fuzz_support.h"
#include "mainwindow/skin.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzz::WriteInput("skin.tsk", data, size));
    mainwindow::ChooseSkinFile(path);
    const mainwindow::SkinLayout layout = mainwindow::ReadSkinFile(path);
    (void)layout;
    return 0;
}
