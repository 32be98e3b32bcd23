// The libraries' one log function: a failure is said on stderr with the
// component's prefix ("vbmp3: open /x.mp3: no such file"). Errors and
// warnings always print; info and debug only when QUORVEX_LOG names the
// level ("info", "debug") or the component ("vbmp3,mci": everything of
// those). Any thread; one line is written in one call.
#pragma once

namespace quorvex::log {

enum class Level { Error, Warning, Info, Debug };

void Write(Level level, const char* component, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Whether a message of this level and component would print.
bool Enabled(Level level, const char* component);

}  // namespace quorvex::log

#define QLOG_ERROR(component, ...) ::quorvex::log::Write(::quorvex::log::Level::Error, component, __VA_ARGS__)
#define QLOG_WARN(component, ...) ::quorvex::log::Write(::quorvex::log::Level::Warning, component, __VA_ARGS__)
#define QLOG_INFO(component, ...) ::quorvex::log::Write(::quorvex::log::Level::Info, component, __VA_ARGS__)
#define QLOG_DEBUG(component, ...) ::quorvex::log::Write(::quorvex::log::Level::Debug, component, __VA_ARGS__)
