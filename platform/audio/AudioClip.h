// Sounds by name: a clip's length and, for a real mixer, its samples; and the registry that names them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// One sound. Samples are optional: the null backend needs only the length.
struct AudioClip {
    std::string name;
    float length = 0.0f;          // seconds
    int sampleRate = 0;           // frames per second of samples, 0 without samples
    int channels = 1;             // interleaved in samples
    std::vector<int16_t> samples; // signed 16-bit PCM

    // A clip whose length follows from its samples.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);
    // A clip with a length and no samples, as tests and the null backend use.
    static std::shared_ptr<AudioClip> Silent(std::string name, float length);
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
