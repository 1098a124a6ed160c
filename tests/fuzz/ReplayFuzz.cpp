// Fuzz entry of the replay reader: any file either loads as a recording that saves and loads back
// the same, or is refused with a reason.
#include "app/Replay.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tv::fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

// The seed, times, frames, preferences and account are compared by value, but the inputs, stages
// and replies only by count. Two recordings with three inputs each match on that point whatever
// the inputs hold.
bool SameRun(const RunRecording& a, const RunRecording& b) {
    return a.seed == b.seed && a.utcMillis == b.utcMillis && a.offsetSeconds == b.offsetSeconds &&
           a.frames == b.frames && a.preferences == b.preferences && a.account == b.account &&
           a.input.size() == b.input.size() && a.stages.size() == b.stages.size() &&
           a.replies.size() == b.replies.size();
}

} // namespace

int ReplayOneInput(const uint8_t* data, size_t size) {
    const std::string path = Scratch::Path("replay.json").string();
    {
        // Every input reuses this path, so truncation drops the bytes of a longer earlier one. The
        // block closes the stream before Load opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const std::optional<RunRecording> run = RunRecording::Load(path, error);
    if (!run) {
        // Refusal is a valid outcome for arbitrary bytes, but it must come with a message.
        if (error.empty()) {
            Fault("a recording was refused without a reason");
        }
        return 0;
    }
    // A second name keeps the raw input apart from the saved copy, so the next Load reads what
    // Save wrote.
    const std::string again = Scratch::Path("replay-again.json").string();
    if (!run->Save(again)) {
        Fault("a loaded recording could not be saved");
    }
    const std::optional<RunRecording> back = RunRecording::Load(again, error);
    if (!back) {
        Fault("a saved recording does not load back: " + error);
    }
    if (!SameRun(*run, *back)) {
        Fault("a recording changed through a save and a load");
    }
    return 0;
}

} // namespace tv::fuzz
