/*
 * Builds clips in three forms, with samples at hand, with a length only, or with samples made on
 * first use, and keeps them by name in a shared registry. Samples hides the difference from its
 * callers, and Ready tells whether it would return without running the maker.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

namespace tv {

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate > 0 ? sampleRate : 0;
    clip->channels = channels > 0 ? channels : 1;
    clip->samples = std::move(samples);
    if (clip->sampleRate > 0) {
        // Length counts frames, not single samples: 88200 samples in 2 channels at 44100 Hz are
        // 44100 frames, or 1 s. The integer division drops an incomplete last frame.
        clip->length = static_cast<float>(clip->samples.size() / static_cast<size_t>(clip->channels)) /
                       static_cast<float>(clip->sampleRate);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = length > 0.0f ? length : 0.0f;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int sampleRate, int channels, float length,
                                               Maker make) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate > 0 ? sampleRate : 0;
    clip->channels = channels > 0 ? channels : 1;
    // The length comes from the caller, because the samples do not exist yet.
    clip->length = length > 0.0f ? length : 0.0f;
    clip->maker_ = std::move(make);
    return clip;
}

const std::vector<int16_t>& AudioClip::Samples() const {
    if (!maker_) {
        return samples;
    }
    // The maker runs once even when several threads ask together; the others wait for its result.
    // If it throws, the next call tries again.
    std::call_once(made_, [this] {
        deferred_ = maker_();
        // Taken only after the maker has finished, so Ready can be polled without waiting for the
        // work.
        std::lock_guard<std::mutex> lock(readyLock_);
        ready_ = true;
    });
    return deferred_;
}

bool AudioClip::Ready() const {
    if (!maker_) {
        return true;
    }
    std::lock_guard<std::mutex> lock(readyLock_);
    return ready_;
}

void AudioClipRegistry::Register(std::shared_ptr<const AudioClip> clip) {
    if (!clip) {
        Log::Error("AudioClipRegistry: null clip not registered");
        return;
    }
    const std::string name = clip->name;
    // A clip with a name already in use replaces the earlier entry, while holders of the old clip
    // keep it alive through their own pointers.
    clips_[name] = std::move(clip);
}

std::shared_ptr<const AudioClip> AudioClipRegistry::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

AudioClipRegistry& AudioClipRegistry::Shared() {
    static AudioClipRegistry registry;
    return registry;
}

} // namespace tv
