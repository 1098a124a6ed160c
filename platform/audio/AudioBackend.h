// What a mixer implements so audio sources can play through it, and where sources find it.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace tv {

// Names one playing sound inside a backend; 0 names none.
using VoiceId = uint64_t;

// Everything a backend needs to start a voice.
struct VoiceRequest {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f; // 0 to 1
    bool mute = false;
    bool loop = false;
    bool oneShot = false; // started by PlayOneShot rather than Play
};

// A mixer. A non-looping voice ends by itself after its clip's length; a looping one plays until stopped.
// Stopping or changing a voice that has ended does nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId Play(const VoiceRequest& request) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetMute(VoiceId voice, bool mute) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Seconds into the clip, 0 for a voice that is not playing.
    virtual float Position(VoiceId voice) const = 0;
};

// The backend every AudioSource plays through. Until the app installs one, a NullAudioBackend is used.
class AudioOutput {
public:
    static AudioBackend& backend();
    static std::shared_ptr<AudioBackend> backendShared();
    // Installs a backend; nullptr installs a fresh NullAudioBackend. Sources keep talking to the backend
    // that started their voices until those voices end.
    static void SetBackend(std::shared_ptr<AudioBackend> backend);
};

} // namespace tv
