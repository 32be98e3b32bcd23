#include "alloc_failure.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
thread_local long t_countdown = -1;
thread_local bool t_fired = false;
thread_local int t_paused = 0;

bool FailNow() {
    if (t_countdown < 0 || t_paused > 0) return false;
    if (t_countdown-- > 0) return false;
    t_fired = true;
    return true;
}

void* Allocate(std::size_t n, std::size_t align) {
    if (n == 0) n = 1;
    if (align <= alignof(std::max_align_t)) return std::malloc(n);
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

namespace alloc_failure {
void FailAt(long n) {
    t_countdown = n;
    t_fired = false;
}
bool Fired() { return t_fired; }
Paused::Paused() { ++t_paused; }
Paused::~Paused() { --t_paused; }
}  // namespace alloc_failure

void* operator new(std::size_t n) {
    void* p = FailNow() ? nullptr : Allocate(n, 0);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    void* p = FailNow() ? nullptr : Allocate(n, static_cast<std::size_t>(a));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return FailNow() ? nullptr : Allocate(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return FailNow() ? nullptr : Allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return FailNow() ? nullptr : Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return FailNow() ? nullptr : Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
