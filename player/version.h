// The program's version, shown as "Quorvex  Ver 0.01": the project version
// of the top CMakeLists.txt, handed to the player library as definitions.
#pragma once

namespace quorvex::player {

inline constexpr int kVersionMajor = QUORVEX_VERSION_MAJOR;
inline constexpr int kVersionMinor = QUORVEX_VERSION_MINOR;

}  // namespace quorvex::player
