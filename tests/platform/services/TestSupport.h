// Shared by the service tests: a scratch folder and a capture of logged errors.
#pragma once

#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tv::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tv-services-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// Collects what is logged while it lives.
struct LogCapture {
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    Log::Sink previous;
    LogCapture() {
        previous = Log::SetSink([this](LogLevel level, std::string_view m) {
            (level == LogLevel::Error ? errors : infos).emplace_back(m);
        });
    }
    ~LogCapture() { Log::SetSink(std::move(previous)); }
    bool ErrorContains(const std::string& text) const {
        for (const auto& e : errors) {
            if (e.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace tv::test
