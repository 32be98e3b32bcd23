// The words for mciSendString's result numbers, and the one place a
// command's failure is said on stderr.
#pragma once

namespace quorvex::mci {

// What a result number means ("the file does not exist", ...).
const char* resultText(int result);

// Says a failed command and why, then returns result. A command on an alias
// that is not open (the program stops and closes before every open) is
// said at debug level only; every other failure as an error.
int reportResult(const char* command, int result);

}  // namespace quorvex::mci
