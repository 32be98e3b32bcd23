// DecodeHandover on any bytes (what a local client sends to the running
// copy): it never reads past the input, a message it takes encodes back to
// one that decodes the same, and every shorter prefix of it asks for more.
#include <QByteArray>

#include "app/instance_handover.h"
#include "fuzz_support.h"

using quorvex::app::DecodeHandover;
using quorvex::app::EncodeHandover;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool complete = false;
    const auto line = DecodeHandover(bytes, &complete);
    if (line && !complete) quorvex::fuzz::Fail("a message taken while incomplete");
    if (!line) return 0;
    if (line->arguments.size() > 1024) quorvex::fuzz::Fail("too many arguments taken");
    const QByteArray again = EncodeHandover(*line);
    bool againComplete = false;
    const auto decoded = DecodeHandover(again, &againComplete);
    if (!decoded || decoded->folder != line->folder || decoded->arguments != line->arguments)
        quorvex::fuzz::Fail("a taken message does not survive its own encoding");
    // The server waits while a message is incomplete: no prefix may be malformed.
    for (qsizetype n = 0; n < bytes.size(); n += 1 + n / 16) {
        bool prefixComplete = true;
        if (DecodeHandover(bytes.left(n), &prefixComplete) || prefixComplete)
            quorvex::fuzz::Fail("a prefix of a message is not waited on");
    }
    return 0;
}
