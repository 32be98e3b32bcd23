#include "result_text.h"

#include "log.h"
#include "mci.h"

namespace quorvex::mci {

const char* resultText(int result) {
    static const struct {
        int result;
        const char* text;
    } kTexts[] = {
        {MCI_OK, "done"},
        {MCI_ERR_UNRECOGNIZED_KEYWORD, "unknown keyword"},
        {MCI_ERR_UNRECOGNIZED_COMMAND, "unknown command"},
        {MCI_ERR_HARDWARE, "the sound output or the medium failed"},
        {MCI_ERR_INVALID_DEVICE_NAME, "no device is open under that alias"},
        {MCI_ERR_OUT_OF_MEMORY, "out of memory"},
        {MCI_ERR_CANNOT_LOAD_DRIVER, "no General MIDI soundfont or backend module"},
        {MCI_ERR_MISSING_COMMAND_STRING, "empty command"},
        {MCI_ERR_BAD_INTEGER, "not a number"},
        {MCI_ERR_MISSING_PARAMETER, "a keyword lacks its value"},
        {MCI_ERR_UNSUPPORTED_FUNCTION, "not for this device"},
        {MCI_ERR_FILE_NOT_FOUND, "no such file or CD track"},
        {MCI_ERR_DEVICE_NOT_READY, "no readable disc in the drive"},
        {MCI_ERR_OUTOFRANGE, "position or track out of range"},
        {MCI_ERR_DUPLICATE_ALIAS, "the alias is already open"},
        {MCI_ERR_MISSING_DEVICE_NAME, "no device name"},
        {MCI_ERR_BAD_TIME_FORMAT, "time format other than milliseconds"},
        {MCI_ERR_NO_CLOSING_QUOTE, "the path has no closing quote"},
        {MCI_ERR_INVALID_FILE, "the file cannot be played"},
        {MCI_ERR_FILENAME_REQUIRED, "no file name in quotes"},
        {MCI_ERR_DEVICE_BUSY, "the sound device is busy"},
    };
    for (const auto& t : kTexts)
        if (t.result == result) return t.text;
    return "failed";
}

int reportResult(const char* command, int result) {
    if (result == MCI_OK) return result;
    const auto level =
        result == MCI_ERR_INVALID_DEVICE_NAME ? log::Level::Debug : log::Level::Error;
    log::Write(level, "mci", "%s: %s (%d)", command ? command : "(no command)", resultText(result),
               result);
    return result;
}

}  // namespace quorvex::mci
