// Sounds by name: a clip's length and, for a real mixer, its samples; and the registry that names them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// One sound. Samples are optional: the null backend needs only the length. A deferred clip makes its
// samples the first time they are asked for, on whichever thread asks first; the others wait for it.
struct AudioClip {
    using Maker = std::function<std::vector<int16_t>()>;

    std::string name;
    float length = 0.0f;          // seconds
    int sampleRate = 0;           // frames per second of samples, 0 without samples
    int channels = 1;             // interleaved in samples
    std::vector<int16_t> samples; // signed 16-bit PCM; read it through Samples() on a deferred clip

    // A clip whose length follows from its samples.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);
    // A clip with a length and no samples, as tests and the null backend use.
    static std::shared_ptr<AudioClip> Silent(std::string name, float length);
    // A clip of a known length whose samples `make` renders when they are first needed.
    static std::shared_ptr<AudioClip> Deferred(std::string name, int sampleRate, int channels, float length,
                                               Maker make);

    // The samples, made now when the clip is deferred and not yet made. Safe from any thread.
    const std::vector<int16_t>& Samples() const;
    // Whether the clip is heard at all (it has, or will make, samples at a rate).
    bool HasSamples() const { return sampleRate > 0 && (maker_ || !samples.empty()); }
    // Whether Samples() would return at once.
    bool Ready() const;

private:
    Maker maker_;
    mutable std::once_flag made_;
    mutable std::vector<int16_t> deferred_;
    mutable std::mutex readyLock_;
    mutable bool ready_ = false;
};

// Clips by name, so a scene builder can hand sources the sounds the start-up made.
class AudioClipRegistry {
public:
    // Adds or replaces the clip under its name.
    void Register(std::shared_ptr<const AudioClip> clip);
    // The clip of that name, or null.
    std::shared_ptr<const AudioClip> Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    void Clear() { clips_.clear(); }
    size_t size() const { return clips_.size(); }

    // The registry of the process.
    static AudioClipRegistry& Shared();

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

} // namespace tv
