// Allocation failure on demand: a test binary built with alloc_failure.cpp
// replaces the global operator new; an armed thread's n-th allocation from
// then on throws std::bad_alloc (the nothrow forms return null).
#pragma once

namespace alloc_failure {

// Arms the calling thread: allocation `n` from now (0 = the next) fails.
// A negative n disarms.
void FailAt(long n);
// Whether the armed failure has happened (since the last FailAt).
bool Fired();

// While one lives, the calling thread's allocations are not counted (the
// test's own work between the calls it sweeps).
struct Paused {
    Paused();
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
};

// Calls `step(n)` with the n-th allocation failing, n = 0, 1, 2 ... until a
// call passes without the failure happening (or `limit` calls). Returns the
// number of calls.
template <typename F>
long Sweep(F&& step, long limit = 100000) {
    long n = 0;
    for (; n < limit; ++n) {
        FailAt(n);
        step(n);
        const bool fired = Fired();
        FailAt(-1);
        if (!fired) break;
    }
    return n + 1;
}

}  // namespace alloc_failure
