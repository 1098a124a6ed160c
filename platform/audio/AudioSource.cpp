/*
 * Turns a source's settings into voices on the current backend and keeps a handle for each voice
 * it started. Play and PlayOneShot both go through Start, which builds the request; the main voice
 * is kept in main_, one-shots in shots_. Each handle pairs the id with a weak reference to its
 * backend, so later calls reach the backend that made the voice, even after SetBackend, and do
 * nothing once that backend is gone.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace tv {

// main_ and shots_ stay empty; with copied ids, the copy's destructor would stop the original's
// voices.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), loop_(other.loop_), mute_(other.mute_),
      playOnAwake_(other.playOnAwake_) {}

AudioSource::~AudioSource() {
    Stop();
}

bool AudioSource::Sounding(const Voice& voice) {
    auto backend = voice.backend.lock();
    return backend && voice.id != 0 && backend->IsPlaying(voice.id);
}

bool AudioSource::Start(Voice& voice, std::shared_ptr<const AudioClip> clip, bool oneShot,
                        float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Error("AudioSource: cannot play on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                   ", which is not active and enabled");
        return false;
    }
    if (!clip) {
        Log::Error("AudioSource: " + gameObject()->name() + " has no clip to play");
        return false;
    }
    std::shared_ptr<AudioBackend> backend = AudioOutput::backendShared();
    VoiceRequest request;
    request.clip = std::move(clip);
    // The request is clamped, but the voice keeps volumeScale as given: at volume 0.5 and scale 3
    // the request gets 1.0, and a later SetVolume(0.25) gives 0.75.
    request.volume = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
    request.mute = mute_;
    request.loop = oneShot ? false : loop_;
    request.oneShot = oneShot;
    voice.backend = backend;
    voice.id = backend->Play(request);
    voice.volumeScale = volumeScale;
    // An id of 0 means the backend started no voice, so PlayOneShot does not keep the handle.
    return voice.id != 0;
}

void AudioSource::Play() {
    if (auto backend = main_.backend.lock(); backend && main_.id != 0) {
        backend->Stop(main_.id);
    }
    // Cleared first because Start can fail before it touches main_, which would leave the id of
    // the stopped voice there.
    main_ = {};
    Start(main_, clip_, false, 1.0f);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    // Apart from Stop, nothing else removes shots that ended by themselves, so without this shots_
    // would grow with each call.
    ForgetEndedShots();
    Voice shot;
    if (Start(shot, std::move(clip), true, std::max(0.0f, volumeScale))) {
        shots_.push_back(shot);
    }
}

void AudioSource::Stop() {
    if (auto backend = main_.backend.lock(); backend && main_.id != 0) {
        backend->Stop(main_.id);
    }
    main_ = {};
    for (const Voice& shot : shots_) {
        if (auto backend = shot.backend.lock(); backend && shot.id != 0) {
            backend->Stop(shot.id);
        }
    }
    shots_.clear();
}

void AudioSource::ForgetEndedShots() {
    std::erase_if(shots_, [](const Voice& v) { return !Sounding(v); });
}

bool AudioSource::isPlaying() const {
    return Sounding(main_) || std::any_of(shots_.begin(), shots_.end(), Sounding);
}

float AudioSource::time() const {
    auto backend = main_.backend.lock();
    return backend && main_.id != 0 ? backend->Position(main_.id) : 0.0f;
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (auto backend = main_.backend.lock(); backend && main_.id != 0) {
        backend->SetLoop(main_.id, loop);
    }
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (auto backend = main_.backend.lock(); backend && main_.id != 0) {
        // No scale is needed here, as Play starts the main voice with a scale of 1.
        backend->SetVolume(main_.id, volume_);
    }
    for (const Voice& shot : shots_) {
        if (auto backend = shot.backend.lock(); backend && shot.id != 0) {
            backend->SetVolume(shot.id, std::clamp(volume_ * shot.volumeScale, 0.0f, 1.0f));
        }
    }
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (auto backend = main_.backend.lock(); backend && main_.id != 0) {
        backend->SetMute(main_.id, mute);
    }
    for (const Voice& shot : shots_) {
        if (auto backend = shot.backend.lock(); backend && shot.id != 0) {
            backend->SetMute(shot.id, mute);
        }
    }
}

void AudioSource::OnLive() {
    if (playOnAwake_) {
        Play();
    }
}

void AudioSource::OnUnlive() {
    Stop();
}

void AudioSource::OnDetach() {
    Stop();
}

} // namespace tv
