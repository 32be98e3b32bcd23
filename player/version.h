// The program's version, shown as "Quorvex  Ver 0.01".
#pragma once

namespace quorvex::player {

inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 1;

}  // namespace quorvex::player
