// The protocol of the write helpers: everything a write needs is set up
// first, then "R\n" goes to stdout, the write runs, and
// "D <microseconds> <1|0>\n" follows (how long the write took and whether it
// succeeded). Exit status 0 after a successful write, 1 after a failed one,
// 2 for bad arguments or a failed set-up.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace killsafety {

class WriteReport {
  public:
    // Marks the start of the write.
    void Ready() {
        Say("R\n", 2);
        start_ = std::chrono::steady_clock::now();
    }
    // Marks its end; the helper's exit status.
    int Done(bool ok) const {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
        char line[64];
        const int n =
            std::snprintf(line, sizeof line, "D %lld %d\n", static_cast<long long>(us), ok ? 1 : 0);
        Say(line, static_cast<size_t>(n));
        return ok ? 0 : 1;
    }

  private:
    static void Say(const char* text, size_t n) { (void)!::write(1, text, n); }
    std::chrono::steady_clock::time_point start_;
};

}  // namespace killsafety
