// The mixer behind AudioSource on the desktop: SDL_mixer channels playing clips made from PCM samples.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tv::sdl {

// Plays clips through SDL_mixer. Each clip becomes a chunk the first time it plays; a clip without
// samples plays silently but keeps time like any other. Voices map to mixer channels; a channel that
// is taken over by a newer voice ends the older one. A clip plays at most kVoicesPerClip times at
// once: a further one-shot ends the oldest, so hits that come many to a second stay one sound rather
// than piling up into a loud burst.
class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the audio device; check ok() before installing it.
    explicit SdlAudioBackend(int channels = 32);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool ok() const { return open_; }
    static constexpr int kVoicesPerClip = 3;
    // Voices of the clip that are playing now.
    int VoicesOf(const AudioClip& clip) const;

    VoiceId Play(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMute(VoiceId voice, bool mute) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;

    // Pauses or resumes every channel, for the app going to the background.
    void PauseAll(bool paused);

private:
    struct Voice {
        int channel = -1;
        std::shared_ptr<const AudioClip> clip;
        Uint64 startedMs = 0;
        float volume = 1.0f;
        bool mute = false;
        bool loop = false;
        bool silent = false; // a clip without samples: timed, not heard
    };
    // Ends the oldest voices of the clip until fewer than kVoicesPerClip play.
    void MakeRoomFor(const AudioClip& clip);
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    const Voice* Live(VoiceId voice) const;
    void Apply(const Voice& v);

    bool open_ = false;
    bool ownsMixer_ = false;
    int channels_ = 0;
    int deviceRate_ = 44100;
    std::unordered_map<const AudioClip*, std::pair<std::weak_ptr<const AudioClip>, Mix_Chunk*>> chunks_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_;
    VoiceId next_ = 1;
    Uint64 pausedAt_ = 0;
};

// Encodes 16-bit PCM as a WAV file in memory, the form SDL_mixer converts to its device format.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);

} // namespace tv::sdl
