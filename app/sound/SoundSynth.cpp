/*
 * Renders a recipe to 16-bit mono samples. Synthesize adds each tone into a shared float buffer,
 * shaping pitch and envelope sample by sample, and only then scales the whole mix to the recipe's
 * peak. It keeps no state between calls, so equal input gives equal output and it can run on any
 * thread.
 */
#include "app/sound/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace tv::sound {

namespace {
constexpr float kTwoPi = 6.28318530718f;
} // namespace

Tone& SoundRecipe::Add(Wave wave, float start, float duration, float freq, float volume) {
    Tone& t = tones.emplace_back();
    t.wave = wave;
    t.start = start;
    t.duration = duration;
    t.freq = freq;
    t.volume = volume;
    return t;
}

// Equal temperament around note 69 at 440 Hz; 12 notes up doubles the frequency, so 81 gives 880.
float NoteFrequency(int midiNote) {
    return 440.0f * std::pow(2.0f, (static_cast<float>(midiNote) - 69.0f) / 12.0f);
}

std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate) {
    const float rate = static_cast<float>(std::max(sampleRate, 8000));
    const size_t total = static_cast<size_t>(std::max(recipe.length, 0.01f) * rate);
    std::vector<float> mix(total, 0.0f);
    uint32_t noise = 0x12345678u;

    for (const Tone& t : recipe.tones) {
        const size_t count = static_cast<size_t>(std::max(t.duration, 0.0f) * rate);
        const size_t first = static_cast<size_t>(std::max(t.start, 0.0f) * rate);
        const float endFreq = t.freqEnd > 0.0f ? t.freqEnd : t.freq;
        const float attack = std::max(t.attack, 1.0f / rate);
        // At least one sample, so the division below is never by zero, and at most the tone's own
        // duration.
        const float release = std::clamp(t.release, 1.0f / rate, std::max(t.duration, 1.0f / rate));
        float phase = 0.0f;
        float held = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            size_t at = first + i;
            // In a loop, a tail past the end wraps round to the start and sounds under the next
            // pass.
            if (at >= total) {
                if (!recipe.loop) {
                    break;
                }
                at %= total;
            }
            const float time = static_cast<float>(i) / rate;
            // Sweeping 660 to 1320 Hz passes about 933 halfway. The start frequency must be above
            // zero, as it is a divisor.
            const float progress = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
            // Exponential sweep sounds even across octaves.
            float freq = t.freq * std::pow(endFreq / t.freq, progress);
            if (t.vibrato > 0.0f) {
                freq *= std::pow(2.0f, t.vibrato * std::sin(kTwoPi * 6.0f * time) / 12.0f);
            }
            // Phase is accumulated because the frequency changes; computing it from time would
            // make the wave jump.
            phase += freq / rate;
            phase -= std::floor(phase);
            float v = 0.0f;
            switch (t.wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Wave::Square:
                v = phase < t.duty ? 0.6f : -0.6f;
                break;
            case Wave::Triangle:
                v = 1.0f - 4.0f * std::fabs(phase - 0.5f);
                break;
            case Wave::Saw:
                v = 0.6f * (2.0f * phase - 1.0f);
                break;
            case Wave::Noise:
                // A sample-and-hold noise whose pitch follows freq.
                if (phase < freq / rate || i == 0) {
                    // A new value is drawn when the phase wraps, and at i == 0, where the phase
                    // has not wrapped yet. The result lies from -1 up to just below 1.
                    noise = noise * 1664525u + 1013904223u;
                    held = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
                }
                v = held;
                break;
            }
            float env = std::min(time / attack, 1.0f);
            const float remaining = t.duration - time;
            if (remaining < release) {
                env *= std::max(remaining / release, 0.0f);
            }
            if (t.decay > 0.0f && time > attack) {
                env *= std::exp(-t.decay * (time - attack));
            }
            mix[at] += v * env * t.volume;
        }
    }

    float peak = 0.0f;
    for (float v : mix) {
        peak = std::max(peak, std::fabs(v));
    }
    // A silent mix gets gain 0 instead of a division by almost nothing. A peak of 0.55 puts the
    // loudest sample near 18022.
    const float gain = peak > 1e-6f ? std::clamp(recipe.peak, 0.0f, 1.0f) / peak : 0.0f;
    std::vector<int16_t> out(total);
    for (size_t i = 0; i < total; ++i) {
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

} // namespace tv::sound
