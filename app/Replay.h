// Recordings of headless runs: the seed, the profile's files at the start, the device clock, the
// pointer input per frame, the stages chosen, and every server reply in order. Played back, the
// recording drives the run without a server, frame for frame, so a bug report is one file.
#pragma once

#include "platform/services/DeviceClock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tv {

class HeadlessRunner;
class Scene;

struct RunRecording {
    struct Input {
        long frame = 0;
        int kind = 0;
        float x = 0.0f;
        float y = 0.0f;
        std::string text;
    };
    struct Stage {
        long frame = 0;
        int stage = 0;
    };
    struct Reply {
        std::string path;
        long status = 0;
        bool networkError = false;
        std::string error;
        std::string body;
    };

    int seed = 1;
    int64_t utcMillis = 0;
    int32_t offsetSeconds = 0;
    // preferences.json and account.json as they stood when the run began; empty when absent.
    std::string preferences;
    std::string account;
    long frames = 0;
    std::vector<Input> input;
    std::vector<Stage> stages;
    std::vector<Reply> replies;

    bool Save(const std::string& path) const;
    // Nothing, with error set, for a file that is missing or no recording.
    static std::optional<RunRecording> Load(const std::string& path, std::string& error);
    // The request path of a URL: its last segment before the query ("gamelog").
    static std::string PathOf(const std::string& url);
};

// Records a run: pins the device clock to the scene's time, keeps the input queued before every
// frame and every reply as it completes. Holds the clock for requests in flight as a headless run
// does.
class RunRecorder {
public:
    // Pins the clock and listens for replies at once, so the scene's start-up requests are kept;
    // Attach adds the runner and the scene before the first frame.
    explicit RunRecorder(RunRecording& recording);
    void Attach(HeadlessRunner& runner, Scene& scene);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The run chose this stage before the coming frame.
    void Stage(int stage);

private:
    HeadlessRunner* runner_ = nullptr;
    RunRecording& recording_;
    std::shared_ptr<FakeDeviceClock> clock_;
    std::shared_ptr<DeviceClock> previousClock_;
};

// Plays a recording back into a fresh scene: the same clock, the same input on the same frames,
// the same stage choices, and the recorded replies in place of the server.
class RunReplayer {
public:
    // Pins the clock and stands in for the server at once; Attach adds the runner and the scene.
    explicit RunReplayer(const RunRecording& recording);
    void Attach(HeadlessRunner& runner, Scene& scene);
    ~RunReplayer();
    RunReplayer(const RunReplayer&) = delete;
    RunReplayer& operator=(const RunReplayer&) = delete;

    // Runs every recorded frame; false, with problem() saying why, when the run asked for a reply
    // the recording does not have.
    bool Play();
    const std::string& problem() const { return problem_; }

private:
    HeadlessRunner* runner_ = nullptr;
    Scene* scene_ = nullptr;
    const RunRecording& recording_;
    std::shared_ptr<FakeDeviceClock> clock_;
    std::shared_ptr<DeviceClock> previousClock_;
    size_t nextInput_ = 0;
    size_t nextStage_ = 0;
    size_t nextReply_ = 0;
    std::string problem_;
};

} // namespace tv
