// The media-control command texts (mciSendString's grammar).
#include <string>

#include "command.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A C string: the text ends at its first NUL, as the caller's would.
    const std::string text(reinterpret_cast<const char*>(data), size);
    quorvex::mci::Command cmd;
    if (quorvex::mci::parseCommand(text.c_str(), cmd) == 0) quorvex::mci::aliasKey(cmd.alias);
    return 0;
}
