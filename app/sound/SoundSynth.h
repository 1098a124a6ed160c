// A small synthesiser: sounds are written as lists of tones and rendered to PCM at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tv::sound {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One voice of a sound: a waveform with a pitch sweep and an envelope.
struct Tone {
    Wave wave = Wave::Sine;
    float start = 0.0f;    // seconds from the start of the sound
    float duration = 0.1f; // seconds, release included
    float freq = 440.0f;   // Hz at the start
    float freqEnd = 0.0f;  // Hz at the end; 0 keeps freq
    float volume = 0.5f;
    float attack = 0.005f;
    float release = 0.04f;
    float decay = 0.0f;   // exponential fall per second after the attack
    float duty = 0.5f;    // pulse width of a Square
    float vibrato = 0.0f; // depth in semitones at 6 Hz
};

// A named sound: its length, whether it is music (loops), and its tones.
struct SoundRecipe {
    std::string name;
    float length = 0.5f;
    bool loop = false;
    std::string group = "MainGame"; // the sound manager's group it lives under
    float peak = 0.7f;              // loudest sample after normalising, 0 to 1
    std::vector<Tone> tones;

    Tone& Add(Wave wave, float start, float duration, float freq, float volume);
};

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
float NoteFrequency(int midiNote);

// Renders the recipe to signed 16-bit mono samples, normalised to its peak. A looping sound's tones
// that run past its length wrap to the start, so the loop has no seam.
std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate);

} // namespace tv::sound
