// Diagnostics at two levels, information and error, to a replaceable sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);

    // Replaces where messages go; an empty sink restores standard error. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Messages below this level are dropped (Error keeps only errors).
    static void SetMinimumLevel(LogLevel level);
};

} // namespace tv
