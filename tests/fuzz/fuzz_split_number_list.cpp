// SplitNumberList on any text (settings and skin value lists): index 0 and
// the fields after the last one seen keep what they held.
#include <QString>

#include "fuzz_support.h"
#include "settings/split_number_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr int32_t kUntouched = 0x5eed;
    quorvex::NumberList values;
    values.fill(kUntouched);
    const int fields = quorvex::SplitNumberList(text, values);
    if (fields < 0) quorvex::fuzz::Fail("negative field count");
    if (values[0] != kUntouched) quorvex::fuzz::Fail("index 0 written");
    for (int i = fields + 1; i <= 12; ++i)
        if (values[static_cast<size_t>(i)] != kUntouched) quorvex::fuzz::Fail("field past the list written");
    return 0;
}
