#include "thread_failure.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {
std::atomic<long> g_allowed{-1};
std::atomic<long> g_failed{0};
}  // namespace

namespace thread_failure {
void FailAfter(long allowed) {
    g_failed = 0;
    g_allowed = allowed;
}
long Failed() { return g_failed; }
}  // namespace thread_failure

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    long allowed = g_allowed.load();
    while (allowed >= 0) {
        if (allowed == 0) {
            ++g_failed;
            return EAGAIN;
        }
        if (g_allowed.compare_exchange_weak(allowed, allowed - 1)) break;
    }
    return real(thread, attr, start, arg);
}
