// SplitNumberList on any text (settings and skin value lists).
#include <QString>

#include "fuzz_support.h"
#include "settings/split_number_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int fields = quorvex::SplitNumberList(text);
    if (fields < 0) quorvex::fuzz::Fail("negative field count");
    return 0;
}
