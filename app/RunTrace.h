// The run trace: one JSON object per line for every game-state change, block hit and request.
#pragma once

#include <fstream>
#include <string>

namespace tv {

class RunTrace {
public:
    // Opens path for writing; an empty path traces nothing.
    explicit RunTrace(const std::string& path);
    ~RunTrace();
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    bool ok() const { return !wanted_ || out_.good(); }
    // Starts listening to the game state and the score.
    void Attach();
    void Request(const std::string& name, int value);

private:
    void Write(const std::string& line);

    bool wanted_ = false;
    std::ofstream out_;
};

} // namespace tv
