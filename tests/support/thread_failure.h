// Thread creation failing on demand: a test binary built with
// thread_failure.cpp stands in for pthread_create (and so for std::thread).
#pragma once

namespace thread_failure {

// From now on `allowed` creations succeed, every later one fails with
// EAGAIN (as when the process has no threads left). Negative: none fails.
void FailAfter(long allowed);
// Creations that failed since the last FailAfter.
long Failed();

}  // namespace thread_failure
