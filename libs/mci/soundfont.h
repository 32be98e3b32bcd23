// Where the General MIDI soundfont is found (order documented in mci.h).
#pragma once

#include <string>

namespace quorvex::mci {

// $QUORVEX_HOME when set, else the folder holding libmci.so.
std::string programFolder();
// The soundfont to use; empty when none exists.
std::string findSoundfont();

}  // namespace quorvex::mci
