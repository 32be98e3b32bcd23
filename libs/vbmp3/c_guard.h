// The guard of every C entry point of libvbmp3 and libgogo: no C++
// exception (no memory, no thread, a failing lock) crosses into the caller;
// the call returns its documented failure result instead.
#pragma once

namespace vbmp3 {

template <typename R, typename F>
R Guard(R failed, F&& f) noexcept {
    try {
        return static_cast<R>(f());
    } catch (...) {
        return failed;
    }
}

}  // namespace vbmp3
