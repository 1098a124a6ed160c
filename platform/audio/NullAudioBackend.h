// A backend with no sound device: it keeps time for each voice and records every request.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

// Voices run on a clock, by default the current scene's unscaled time, so a non-looping voice stops
// reading as playing once its clip's length has passed in the scene. Tests assert on plays().
class NullAudioBackend final : public AudioBackend {
public:
    // One request as it was made, with what became of it.
    struct PlayRecord {
        VoiceId voice = 0;
        std::string clip;
        float length = 0.0f;
        float volume = 1.0f;
        bool mute = false;
        bool loop = false;
        bool oneShot = false;
        double startedAt = 0.0;
        double stoppedAt = -1.0; // set by Stop, not by the natural end
    };

    // now reads seconds; without it the current scene's unscaled time is used.
    explicit NullAudioBackend(std::function<double()> now = {});

    VoiceId Play(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMute(VoiceId voice, bool mute) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;

    const std::vector<PlayRecord>& plays() const { return plays_; }
    // The current settings of a voice as the sources last set them, or null when it is unknown.
    const PlayRecord* Find(VoiceId voice) const;
    // How many times a clip of that name was started.
    int PlayCount(std::string_view clip) const;
    // Whether some voice of that clip is playing now.
    bool IsClipPlaying(std::string_view clip) const;
    int playingCount() const;
    void Clear();

private:
    // Records kept before the oldest finished ones are forgotten, so long runs stay bounded.
    static constexpr size_t kMaxRecords = 4096;

    PlayRecord* Live(VoiceId voice);
    void Prune();
    static bool Sounding(const PlayRecord& p, double now);
    double Now() const;

    std::function<double()> now_;
    std::vector<PlayRecord> plays_;
    std::unordered_map<VoiceId, size_t> index_;
    VoiceId next_ = 1;
};

} // namespace tv
