/*
 * Records what a run receives from outside and plays it back: the clock, input events, stage
 * choices and server replies. RunRecorder and RunReplayer both replace the global clock with a
 * fake one driven by the frame count, and both hook the moment before each frame, so an event
 * lands ahead of the same frame in both runs. Replies are matched by their order, and the request
 * path serves to detect a run that has drifted from its recording. Both classes must be attached
 * to a runner before frames run.
 */
#include "app/Replay.h"

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/input/Input.h"
#include "platform/net/WebRequest.h"
#include "platform/services/Services.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tv {

namespace {

constexpr int kFormat = 1;

// Computed from the total frame count instead of adding up steps, so rounding does not build up.
// Six frames of 0.25 s give 1500 ms; a fraction of a millisecond is cut off.
int64_t FrameMillis(const HeadlessRunner& runner) {
    return static_cast<int64_t>(static_cast<double>(runner.framesRun()) * runner.frameTime() * 1000.0);
}

} // namespace

std::string RunRecording::PathOf(const std::string& url) {
    // The query goes first, since a slash inside it would otherwise be taken for the last one:
    // "api/user?next=a/b" gives "user". Leaving out the host lets a recording match a server at
    // another address.
    const std::string noQuery = url.substr(0, url.find('?'));
    const size_t slash = noQuery.find_last_of('/');
    return slash == std::string::npos ? noQuery : noQuery.substr(slash + 1);
}

bool RunRecording::Save(const std::string& path) const {
    nlohmann::json j;
    j["format"] = kFormat;
    j["seed"] = seed;
    j["utc_ms"] = utcMillis;
    j["utc_offset_s"] = offsetSeconds;
    j["preferences"] = preferences;
    j["account"] = account;
    j["frames"] = frames;
    nlohmann::json in = nlohmann::json::array();
    // Events and stages are stored as bare arrays without keys, so the order of elements here must
    // stay the same as the indices read in Load.
    for (const Input& e : input) {
        in.push_back({e.frame, e.kind, e.x, e.y, e.text});
    }
    j["input"] = std::move(in);
    nlohmann::json st = nlohmann::json::array();
    for (const Stage& s : stages) {
        st.push_back({s.frame, s.stage});
    }
    j["stages"] = std::move(st);
    nlohmann::json re = nlohmann::json::array();
    for (const Reply& r : replies) {
        re.push_back({{"path", r.path},
                      {"status", r.status},
                      {"network_error", r.networkError},
                      {"error", r.error},
                      {"body", r.body}});
    }
    j["replies"] = std::move(re);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << j.dump() << "\n";
    return static_cast<bool>(out);
}

std::optional<RunRecording> RunRecording::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return std::nullopt;
    }
    // With exceptions turned off, malformed JSON gives a discarded value, which the is_object test
    // refuses. A missing format reads as 0 and so fails to match kFormat.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || j.value("format", 0) != kFormat) {
        error = path + " is not a run recording";
        return std::nullopt;
    }
    // A missing key or a wrong type throws from at() or get(). The recording is filled in a local
    // object, so the caller gets a complete one or nothing.
    try {
        RunRecording r;
        r.seed = j.at("seed").get<int>();
        r.utcMillis = j.at("utc_ms").get<int64_t>();
        r.offsetSeconds = j.at("utc_offset_s").get<int32_t>();
        r.preferences = j.at("preferences").get<std::string>();
        r.account = j.at("account").get<std::string>();
        r.frames = j.at("frames").get<long>();
        for (const auto& e : j.at("input")) {
            r.input.push_back({e.at(0).get<long>(), e.at(1).get<int>(), e.at(2).get<float>(),
                               e.at(3).get<float>(), e.at(4).get<std::string>()});
        }
        for (const auto& s : j.at("stages")) {
            r.stages.push_back({s.at(0).get<long>(), s.at(1).get<int>()});
        }
        for (const auto& x : j.at("replies")) {
            r.replies.push_back({x.at("path").get<std::string>(), x.at("status").get<long>(),
                                 x.at("network_error").get<bool>(), x.at("error").get<std::string>(),
                                 x.at("body").get<std::string>()});
        }
        return r;
    } catch (const nlohmann::json::exception& e) {
        error = path + " is not a run recording: " + e.what();
        return std::nullopt;
    }
}

// ---- recording ----

RunRecorder::RunRecorder(RunRecording& recording)
    : recording_(recording), previousClock_(Services::clockShared()) {
    // One reading of the real clock becomes the start time of both the recording and the fake
    // clock. The offset is also read once and kept for the whole run.
    const int64_t now = previousClock_->UtcNowMillis();
    recording_.utcMillis = now;
    recording_.offsetSeconds = previousClock_->UtcOffsetSeconds(now);
    clock_ = std::make_shared<FakeDeviceClock>(now, recording_.offsetSeconds);
    Services::SetClock(clock_);
    // Replies are appended in the order the observer is called, which is the order the replayer
    // hands them out. The lambda holds this, so the recorder must stay where it is until its
    // destructor clears the observer.
    WebRequest::SetObserver([this](const WebRequest& request) {
        recording_.replies.push_back({RunRecording::PathOf(request.url()), request.responseCode(),
                                      request.isNetworkError(), request.error(), request.text()});
    });
}

void RunRecorder::Attach(HeadlessRunner& runner, Scene& scene) {
    runner_ = &runner;
    runner.SetBeforeFrame([this, &scene] {
        // Waiting first keeps the network's speed from deciding which frame sees a reply. This
        // hook does the same waiting as GameSession::HoldClockForRequests.
        if (!HttpClient::Instance().WaitForInFlight(GameSession::kRequestWait)) {
            Log::Error("a request is still in flight after " +
                       std::to_string(GameSession::kRequestWait.count()) + " s");
        }
        const long frame = runner_->framesRun();
        clock_->SetUtcMillis(recording_.utcMillis + FrameMillis(*runner_));
        // The queue is read before the frame runs, so each event is stored with the number of
        // frames finished before it: an event for the very first frame gets 0.
        for (const InputEvent& e : scene.input().queued()) {
            recording_.input.push_back({frame, static_cast<int>(e.kind), e.position.x, e.position.y, e.text});
        }
        // Turns the index of the frame about to run into a count, so Play runs this last frame
        // too.
        recording_.frames = frame + 1;
    });
}

// The observer and the hook both point to this object and have to go before it does. The runner
// must therefore still exist here if one was attached.
RunRecorder::~RunRecorder() {
    WebRequest::SetObserver({});
    if (runner_) {
        runner_->SetBeforeFrame({});
    }
    Services::SetClock(previousClock_);
}

void RunRecorder::Stage(int stage) {
    // A stage chosen before Attach is filed under frame 0, which the replayer applies ahead of the
    // first frame.
    recording_.stages.push_back({runner_ ? runner_->framesRun() : 0, stage});
}

// ---- playback ----

RunReplayer::RunReplayer(const RunRecording& recording)
    : recording_(recording), previousClock_(Services::clockShared()) {
    clock_ = std::make_shared<FakeDeviceClock>(recording_.utcMillis, recording_.offsetSeconds);
    Services::SetClock(clock_);
    // Each request is completed on the spot with the next reply in line, so playback does not
    // depend on the network.
    WebRequest::SetStandIn([this](WebRequest& request) {
        const std::string path = RunRecording::PathOf(request.url());
        if (nextReply_ >= recording_.replies.size()) {
            // The request is still completed, as a network error with status 0, so the game is not
            // left waiting; the problem text makes Play stop.
            problem_ = "the run asked " + path + " beyond the recorded replies";
            request.CompleteWith(0, {}, true, "no recorded reply");
            return true;
        }
        const RunRecording::Reply& reply = recording_.replies[nextReply_++];
        // Keeps the first mismatch, since later ones tend to follow from it. The recorded reply is
        // delivered all the same, and Play ends before another frame.
        if (reply.path != path && problem_.empty()) {
            problem_ = "the run asked " + path + " where the recording answered " + reply.path;
        }
        request.CompleteWith(reply.status, reply.body, reply.networkError, reply.error);
        return true;
    });
}

void RunReplayer::Attach(HeadlessRunner& runner, Scene& scene) {
    runner_ = &runner;
    scene_ = &scene;
    runner.SetBeforeFrame([this] {
        const long frame = runner_->framesRun();
        clock_->SetUtcMillis(recording_.utcMillis + FrameMillis(*runner_));
        // Comparing with <= also applies entries whose frame has already passed, and several
        // entries for one frame go out together in recorded order. Stages are chosen before that
        // frame's input is pushed.
        for (; nextStage_ < recording_.stages.size() && recording_.stages[nextStage_].frame <= frame;
             ++nextStage_) {
            ChooseAutoplayStage(recording_.stages[nextStage_].stage);
        }
        for (; nextInput_ < recording_.input.size() && recording_.input[nextInput_].frame <= frame;
             ++nextInput_) {
            const RunRecording::Input& e = recording_.input[nextInput_];
            scene_->input().Push({static_cast<InputEvent::Kind>(e.kind), {e.x, e.y}, e.text});
        }
    });
}

RunReplayer::~RunReplayer() {
    WebRequest::SetStandIn({});
    Services::SetClock(previousClock_);
}

bool RunReplayer::Play() {
    if (!runner_) {
        problem_ = "the replay has no runner";
        return false;
    }
    // Running one frame at a time lets a problem stop the replay right after the frame that caused
    // it. The limit is compared with the runner's own total, so frames it ran earlier count
    // towards the recorded number.
    while (runner_->framesRun() < recording_.frames && problem_.empty()) {
        runner_->RunFrames(1);
    }
    // The runner may outlive this player; it runs on without the recording.
    runner_->SetBeforeFrame({});
    return problem_.empty();
}

} // namespace tv
