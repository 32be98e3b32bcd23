#include "result_text.h"

#include "log.h"
#include "mci.h"

namespace quorvex::mci {

const char* resultText(int result) {
    switch (result) {
        case MCI_OK: return "done";
        case MCI_ERR_UNRECOGNIZED_KEYWORD: return "unknown keyword";
        case MCI_ERR_UNRECOGNIZED_COMMAND: return "unknown command";
        case MCI_ERR_HARDWARE: return "the sound output or the medium failed";
        case MCI_ERR_INVALID_DEVICE_NAME: return "no device is open under that alias";
        case MCI_ERR_OUT_OF_MEMORY: return "out of memory";
        case MCI_ERR_CANNOT_LOAD_DRIVER: return "no General MIDI soundfont or backend module";
        case MCI_ERR_MISSING_COMMAND_STRING: return "empty command";
        case MCI_ERR_BAD_INTEGER: return "not a number";
        case MCI_ERR_MISSING_PARAMETER: return "a keyword lacks its value";
        case MCI_ERR_UNSUPPORTED_FUNCTION: return "not for this device";
        case MCI_ERR_FILE_NOT_FOUND: return "no such file or CD track";
        case MCI_ERR_DEVICE_NOT_READY: return "no readable disc in the drive";
        case MCI_ERR_OUTOFRANGE: return "position or track out of range";
        case MCI_ERR_DUPLICATE_ALIAS: return "the alias is already open";
        case MCI_ERR_MISSING_DEVICE_NAME: return "no device name";
        case MCI_ERR_BAD_TIME_FORMAT: return "time format other than milliseconds";
        case MCI_ERR_NO_CLOSING_QUOTE: return "the path has no closing quote";
        case MCI_ERR_INVALID_FILE: return "the file cannot be played";
        case MCI_ERR_FILENAME_REQUIRED: return "no file name in quotes";
        case MCI_ERR_DEVICE_BUSY: return "the sound device is busy";
        default: return "failed";
    }
}

int reportResult(const char* command, int result) {
    if (result == MCI_OK) return result;
    const auto level = result == MCI_ERR_INVALID_DEVICE_NAME ? log::Level::Debug : log::Level::Error;
    log::Write(level, "mci", "%s: %s (%d)", command ? command : "(no command)", resultText(result), result);
    return result;
}

}  // namespace quorvex::mci
