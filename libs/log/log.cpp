#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvex::log {

namespace {

// QUORVEX_LOG: comma-separated words; "debug" or "info" raise the level for
// all components, any other word is a component whose messages all print.
bool Listed(const char* words, const char* word) {
    const size_t n = std::strlen(word);
    for (const char* p = words; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == n && std::strncmp(p, word, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

const char* LevelWord(Level level) {
    switch (level) {
        case Level::Error:
            return "error";
        case Level::Warning:
            return "warning";
        case Level::Info:
            return "info";
        case Level::Debug:
            return "debug";
    }
    return "";
}

}  // namespace

bool Enabled(Level level, const char* component) {
    if (level == Level::Error || level == Level::Warning) return true;
    const char* words = std::getenv("QUORVEX_LOG");
    if (!words || !*words) return false;
    if (component && Listed(words, component)) return true;
    if (Listed(words, "debug")) return true;
    return level == Level::Info && Listed(words, "info");
}

void Write(Level level, const char* component, const char* format, ...) {
    if (!Enabled(level, component)) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const char* word = level == Level::Error ? "" : LevelWord(level);
    std::fprintf(stderr, "%s: %s%s%s\n", component ? component : "quorvex", word,
                 *word ? ": " : "", text);
}

}  // namespace quorvex::log
