// Leak reports from outside our code that LeakSanitizer should not count:
// fontconfig keeps its caches until exit by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
