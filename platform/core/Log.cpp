/*
 * Sends messages to a replaceable sink, or to standard error while none is set. One mutex covers
 * the sink and the minimum level, both when writing and when changing them.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace tv {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

void Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(SinkMutex());
    if (level == LogLevel::Info && MinimumLevel() == LogLevel::Error) {
        return;
    }
    // The sink runs with the mutex held, so it must not call back into Log: std::mutex is not
    // recursive.
    if (CurrentSink()) {
        CurrentSink()(level, message);
        return;
    }
    // The explicit length is needed because a string_view may lack a terminating null.
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Info ? "[info]" : "[error]",
                 static_cast<int>(message.size()), message.data());
}
} // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(SinkMutex());
    MinimumLevel() = level;
}

} // namespace tv
