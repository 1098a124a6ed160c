// A component that plays clips on its object: one main voice through Play, and any number of one-shots.
#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/core/Object.h"

#include <memory>
#include <vector>

namespace tv {

// Plays through AudioOutput's backend. Volume and mute apply at once to everything the source is playing.
// A source stops all its sound when its object is deactivated, the source is disabled, or it is destroyed.
class AudioSource : public Component {
public:
    AudioSource() = default;
    // Copies the settings; a copy plays nothing until it is told to.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Takes effect at the next Play.
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    // Clamped to [0, 1].
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool playOnAwake() const { return playOnAwake_; }
    // Plays the clip each time the source goes live.
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Plays the clip from its start, restarting it when it is already playing.
    void Play();
    // Stops the main voice and every one-shot of this source.
    void Stop();
    // Plays a clip once over whatever is playing, at the source's volume times volumeScale.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // The main voice or a one-shot is sounding.
    bool isPlaying() const;
    // Seconds into the clip of the main voice; 0 when it is not playing.
    float time() const;

protected:
    void OnLive() override;
    void OnUnlive() override;
    void OnDetach() override;

private:
    struct Voice {
        std::weak_ptr<AudioBackend> backend;
        VoiceId id = 0;
        float volumeScale = 1.0f;
    };
    bool Start(Voice& voice, std::shared_ptr<const AudioClip> clip, bool oneShot, float volumeScale);
    static bool Sounding(const Voice& voice);
    void ForgetEndedShots();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    Voice main_;
    std::vector<Voice> shots_;
};

} // namespace tv
