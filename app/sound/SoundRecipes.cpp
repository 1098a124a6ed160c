/*
 * Describes the game's sound effects and background tunes as lists of timed tones, registers an
 * audio clip for each and hangs audio sources on them under the sound manager's object. Effects
 * are written out tone by tone, while tunes are composed from a style table and a seeded number
 * sequence. SoundRecipes rebuilds the full list at each call, and the lookup, registration and
 * scene code all walk it by name. RegisterSoundClips has to fill a registry before
 * BuildSoundObjects reads it, because a source is made only where the clip is found. Deferred
 * clips call Synthesize for their samples, and one process-wide worker thread asks for them early.
 */
#include "app/sound/SoundRecipes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <array>
#include <stop_token>
#include <thread>

namespace tv::sound {

namespace {

// Group, loop and peak keep SoundRecipe's defaults unless the effect overrides them. Synthesize
// drops samples past the length of an unlooped recipe, so the last tone has to end by then or its
// fade is cut off.
SoundRecipe Effect(const char* name, float length) {
    SoundRecipe r;
    r.name = name;
    r.length = length;
    return r;
}

// A short rising arpeggio, used by pick-ups and rewards.
void Arpeggio(SoundRecipe& r, float start, std::initializer_list<int> notes, float step, Wave wave,
              float volume) {
    float t = start;
    for (int n : notes) {
        // Each note lasts 1.6 steps but the next starts after one, so neighbours overlap while the
        // earlier one fades over its last 0.8 step. With a step of 0.06 and four notes, the starts
        // are 0, 0.06, 0.12 and 0.18, and the last note ends at 0.276.
        Tone& tone = r.Add(wave, t, step * 1.6f, NoteFrequency(n), volume);
        tone.decay = 6.0f;
        tone.release = step * 0.8f;
        t += step;
    }
}

// Volumes here only weigh the tones of one recipe against each other: Synthesize scales the
// finished mix to the recipe's peak, so halving them all changes nothing audible. Fields are set
// through the reference from Add before the next Add, so no reference has to survive growth of the
// tone list.
std::vector<SoundRecipe> Effects() {
    std::vector<SoundRecipe> all;

    { // head lost on a block: a soft thud with a falling blip
        SoundRecipe r = Effect("damage", 0.22f);
        r.Add(Wave::Square, 0.0f, 0.16f, 420.0f, 0.5f).freqEnd = 140.0f;
        Tone& thud = r.Add(Wave::Sine, 0.0f, 0.2f, 140.0f, 0.8f);
        thud.freqEnd = 60.0f;
        thud.decay = 12.0f;
        r.Add(Wave::Noise, 0.0f, 0.05f, 3000.0f, 0.25f);
        all.push_back(r);
    }
    { // head lost on a barrier, wall or rock: a dull knock
        SoundRecipe r = Effect("blocking", 0.2f);
        Tone& knock = r.Add(Wave::Triangle, 0.0f, 0.18f, 180.0f, 0.8f);
        knock.freqEnd = 90.0f;
        knock.decay = 14.0f;
        r.Add(Wave::Noise, 0.0f, 0.08f, 1200.0f, 0.35f).decay = 30.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("get", 0.18f);
        Tone& t = r.Add(Wave::Sine, 0.0f, 0.14f, 660.0f, 0.7f);
        t.freqEnd = 1320.0f;
        r.Add(Wave::Triangle, 0.05f, 0.12f, 1320.0f, 0.3f).decay = 10.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("getStar", 0.45f);
        Arpeggio(r, 0.0f, {84, 88, 91, 96}, 0.06f, Wave::Triangle, 0.5f);
        // Starts at 0.24, where a fifth arpeggio step would fall after four of 0.06, so it tops
        // off the run.
        r.Add(Wave::Sine, 0.24f, 0.2f, NoteFrequency(100), 0.25f).vibrato = 0.3f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("shield", 0.6f);
        Tone& t = r.Add(Wave::Saw, 0.0f, 0.55f, 220.0f, 0.4f);
        t.freqEnd = 880.0f;
        t.vibrato = 0.5f;
        r.Add(Wave::Sine, 0.0f, 0.55f, 440.0f, 0.4f).freqEnd = 1760.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("fireballStart", 0.35f);
        r.Add(Wave::Noise, 0.0f, 0.3f, 800.0f, 0.5f).freqEnd = 4000.0f;
        r.Add(Wave::Saw, 0.0f, 0.3f, 120.0f, 0.4f).freqEnd = 400.0f;
        all.push_back(r);
    }
    { // the fire ball in flight: a steady crackle that the game stops at the ball's end
        SoundRecipe r = Effect("fireballRun", 1.2f);
        Tone& t = r.Add(Wave::Noise, 0.0f, 1.2f, 1500.0f, 0.4f);
        t.attack = 0.05f;
        t.release = 0.2f;
        r.Add(Wave::Saw, 0.0f, 1.2f, 90.0f, 0.2f).vibrato = 1.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("fireballHit", 0.35f);
        Tone& boom = r.Add(Wave::Noise, 0.0f, 0.32f, 2500.0f, 0.7f);
        boom.freqEnd = 300.0f;
        boom.decay = 8.0f;
        Tone& low = r.Add(Wave::Sine, 0.0f, 0.3f, 110.0f, 0.7f);
        low.freqEnd = 45.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("jump", 0.3f);
        r.Add(Wave::Square, 0.0f, 0.25f, 300.0f, 0.45f).freqEnd = 900.0f;
        r.Add(Wave::Sine, 0.0f, 0.25f, 600.0f, 0.3f).freqEnd = 1800.0f;
        all.push_back(r);
    }
    { // game over: a falling three-note sigh
        SoundRecipe r = Effect("death", 1.1f);
        float t = 0.0f;
        for (int n : {67, 63, 58}) {
            Tone& tone = r.Add(Wave::Triangle, t, 0.4f, NoteFrequency(n), 0.6f);
            tone.vibrato = 0.2f;
            t += 0.25f;
        }
        // Has to follow the loop, when back() is the third note. That note starts at 0.5, so 0.6
        // seconds carry it exactly to the recipe's length of 1.1 while it slides from note 58 down
        // to 55.
        r.tones.back().duration = 0.6f;
        r.tones.back().freqEnd = NoteFrequency(55);
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("live", 0.7f);
        Arpeggio(r, 0.0f, {60, 64, 67, 72, 76, 79}, 0.07f, Wave::Square, 0.35f);
        r.Add(Wave::Sine, 0.42f, 0.25f, NoteFrequency(84), 0.3f);
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("finishCount", 0.12f);
        r.Add(Wave::Square, 0.0f, 0.08f, NoteFrequency(88), 0.35f).duty = 0.25f;
        r.Add(Wave::Sine, 0.0f, 0.1f, NoteFrequency(100), 0.3f).decay = 20.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("finishYoohoo", 1.2f);
        Arpeggio(r, 0.0f, {72, 76, 79, 84}, 0.1f, Wave::Square, 0.3f);
        for (int n : {72, 76, 79, 84}) {
            Tone& chord = r.Add(Wave::Triangle, 0.42f, 0.75f, NoteFrequency(n), 0.25f);
            chord.vibrato = 0.25f;
            chord.release = 0.4f;
        }
        all.push_back(r);
    }
    { // a rock rolling in: a low rumble that swells and passes
        SoundRecipe r = Effect("Stone roll", 1.4f);
        Tone& rumble = r.Add(Wave::Noise, 0.0f, 1.4f, 180.0f, 0.7f);
        rumble.attack = 0.3f;
        rumble.release = 0.6f;
        Tone& body = r.Add(Wave::Triangle, 0.0f, 1.4f, 55.0f, 0.5f);
        body.attack = 0.3f;
        body.release = 0.6f;
        // Vibrato is measured in semitones, so the 55 Hz tone wavers between about 49 and 62 Hz.
        body.vibrato = 2.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("getCoin", 0.35f);
        r.group = "SimCity";
        Tone& a = r.Add(Wave::Square, 0.0f, 0.08f, NoteFrequency(83), 0.35f);
        a.duty = 0.3f;
        Tone& b = r.Add(Wave::Square, 0.07f, 0.26f, NoteFrequency(88), 0.35f);
        b.duty = 0.3f;
        b.decay = 6.0f;
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("build", 0.6f);
        r.group = "SimCity";
        for (int i = 0; i < 3; ++i) {
            // Three knocks 0.12 apart, each a noise burst over a triangle at 260, 300 and then 340
            // Hz. The arpeggio below enters at 0.36, where a fourth knock would fall.
            Tone& hit = r.Add(Wave::Noise, i * 0.12f, 0.08f, 900.0f, 0.5f);
            hit.decay = 30.0f;
            Tone& wood = r.Add(Wave::Triangle, i * 0.12f, 0.1f, 260.0f + i * 40.0f, 0.5f);
            wood.decay = 25.0f;
        }
        Arpeggio(r, 0.36f, {72, 79}, 0.08f, Wave::Sine, 0.4f);
        all.push_back(r);
    }
    {
        SoundRecipe r = Effect("shop_coin", 0.5f);
        Arpeggio(r, 0.0f, {79, 84, 88}, 0.07f, Wave::Square, 0.3f);
        r.Add(Wave::Noise, 0.0f, 0.05f, 6000.0f, 0.15f);
        all.push_back(r);
    }
    { // the default button press
        SoundRecipe r = Effect("click", 0.08f);
        Tone& t = r.Add(Wave::Sine, 0.0f, 0.06f, 1200.0f, 0.6f);
        t.freqEnd = 700.0f;
        t.decay = 30.0f;
        all.push_back(r);
    }
    { // a pop-up opening
        SoundRecipe r = Effect("popup", 0.2f);
        r.Add(Wave::Sine, 0.0f, 0.18f, 400.0f, 0.5f).freqEnd = 900.0f;
        all.push_back(r);
    }
    return all;
}

// How one tune is put together; the notes are drawn from a fixed seed so each tune is always the same.
struct TuneStyle {
    const char* name;
    float bpm;
    int root; // MIDI note of the key's tonic in the melody octave
    bool minor;
    // Degrees count from 0 for the tonic, so {0, 5, 3, 4} means the chords on the first, sixth,
    // fourth and fifth notes of the scale.
    std::array<int, 4> chords; // scale degrees of the four bars' chords
    Wave lead;
    Wave bass;
    uint32_t seed;
    bool drums;
    float swing; // 0 straight, up to 0.3 shuffled
};

// Semitones above the tonic for each scale degree; the minor table is the natural minor.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Turns a scale degree, which may be negative or above 6, into a MIDI note. The octave is rounded
// down rather than towards zero, which keeps step within 0 to 6 for the table. With a major root
// of 72, degree 9 gives octave 1, step 2 and note 88, while degree -1 gives octave -1, step 6 and
// note 71.
int ScaleNote(const TuneStyle& s, int degree) {
    const int* scale = s.minor ? kMinor : kMajor;
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int step = degree - octave * 7;
    return s.root + octave * 12 + scale[step];
}

SoundRecipe Tune(const TuneStyle& s) {
    SoundRecipe r;
    r.name = s.name;
    r.group = "BGM";
    r.loop = true;
    r.peak = 0.55f;
    const float beat = 60.0f / s.bpm;
    const float step = beat / 2.0f; // eighth notes
    const int bars = 8;
    // A whole number of bars, so the loop restarts on the beat. At 120 bpm a beat is 0.5 seconds
    // and the tune lasts 16.
    r.length = bars * 4 * beat;
    uint32_t rng = s.seed;
    // Draws a number from 0 to n - 1, with n above zero. The upper bits are used because the low
    // bits of this kind of generator repeat in short cycles, and the unsigned arithmetic is meant
    // to wrap. Every draw advances the same state, so adding, removing or reordering a call alters
    // the melody from there on.
    auto next = [&rng](int n) {
        rng = rng * 1103515245u + 12345u;
        return static_cast<int>((rng >> 16) % static_cast<uint32_t>(n));
    };

    // A four-bar phrase, played twice; the second time ends on the tonic.
    std::array<int, 32> phrase{};
    int degree = 0;
    for (int i = 0; i < 32; ++i) {
        const int chord = s.chords[static_cast<size_t>(i / 8)];
        if (i % 4 == 0) {
            // Strong beats land on a chord tone near the last note.
            const int tones[3] = {chord, chord + 2, chord + 4};
            // The draw alone picks the chord's root, third or fifth, so the walk starts afresh
            // from the harmony every half bar.
            degree = tones[next(3)];
        } else if (next(4) == 0) {
            // The marker lies outside the clamped range of -1 to 9, so no real note can equal it.
            // Skipping the rest of the pass leaves degree alone, and the walk resumes from the
            // note before the rest.
            phrase[static_cast<size_t>(i)] = -100; // rest
            continue;
        } else {
            // Moves one scale step down, stays, or moves one up.
            degree += next(3) - 1;
        }
        // Keeps the lead within a narrow range and also limits where the walk continues from. A
        // chord on degree 6 has its fifth at 10, which becomes 9.
        degree = std::clamp(degree, -1, 9);
        phrase[static_cast<size_t>(i)] = degree;
    }

    for (int bar = 0; bar < bars; ++bar) {
        const float barStart = bar * 4 * beat;
        const int chord = s.chords[static_cast<size_t>(bar % 4)];
        // Bass: root on the beat, fifth on the off-beat.
        for (int b = 0; b < 4; ++b) {
            // Two octaves below the melody. With root 72 and chord 0 the beats alternate between
            // notes 48 and 55.
            const int note = ScaleNote(s, chord + (b % 2 == 1 ? 4 : 0)) - 24;
            Tone& bass = r.Add(s.bass, barStart + b * beat, beat * 0.9f, NoteFrequency(note), 0.45f);
            bass.release = beat * 0.3f;
            bass.decay = 1.5f;
        }
        // Pad: the chord held softly through the bar.
        for (int k : {0, 2, 4}) {
            Tone& pad =
                r.Add(Wave::Sine, barStart, 4 * beat, NoteFrequency(ScaleNote(s, chord + k) - 12), 0.12f);
            pad.attack = 0.2f;
            pad.release = 0.4f;
        }
        // Lead.
        for (int i = 0; i < 8; ++i) {
            int d = phrase[static_cast<size_t>((bar % 4) * 8 + i)];
            // Overrides only the very last bar: its seventh eighth becomes the tonic and its
            // eighth is silent. Bar 3 reads the same phrase slots and must keep its drawn notes,
            // so the change is made on the copy in d.
            if (bar == bars - 1 && i >= 6) {
                d = i == 6 ? 0 : -100;
            }
            if (d == -100) {
                continue;
            }
            // Delays every second eighth by a fraction of a step: at 0.2 it comes a fifth of a
            // step late.
            const float swing = (i % 2 == 1) ? s.swing * step : 0.0f;
            Tone& lead = r.Add(s.lead, barStart + i * step + swing, step * 0.95f,
                               NoteFrequency(ScaleNote(s, d)), 0.3f);
            lead.duty = 0.25f;
            lead.release = step * 0.5f;
            lead.decay = 2.0f;
            lead.vibrato = 0.08f;
        }
        if (s.drums) {
            for (int b = 0; b < 4; ++b) {
                const float t = barStart + b * beat;
                if (b % 2 == 0) {
                    Tone& kick = r.Add(Wave::Sine, t, 0.14f, 130.0f, 0.6f);
                    kick.freqEnd = 45.0f;
                    kick.decay = 10.0f;
                } else {
                    Tone& snare = r.Add(Wave::Noise, t, 0.12f, 5000.0f, 0.25f);
                    snare.decay = 22.0f;
                }
                // Falls between the beats with the same swing delay as the lead's off-beat notes,
                // so the two stay together.
                Tone& hat = r.Add(Wave::Noise, t + step + s.swing * step, 0.04f, 9000.0f, 0.08f);
                hat.decay = 60.0f;
            }
        }
    }
    return r;
}

std::vector<SoundRecipe> Music() {
    // Ten stage tunes and the lobby, each with its own key, pace and instruments.
    static const TuneStyle kStyles[] = {
        {"LobbyBgm", 104, 72, false, {0, 5, 3, 4}, Wave::Triangle, Wave::Sine, 11u, true, 0.2f},
        {"Theme01", 120, 72, false, {0, 3, 4, 0}, Wave::Square, Wave::Triangle, 101u, true, 0.0f},
        {"Theme02", 112, 74, false, {0, 5, 1, 4}, Wave::Triangle, Wave::Triangle, 202u, true, 0.15f},
        {"Theme03", 126, 69, true, {0, 5, 6, 4}, Wave::Square, Wave::Saw, 303u, true, 0.0f},
        {"Theme04", 98, 76, false, {0, 3, 0, 4}, Wave::Sine, Wave::Triangle, 404u, false, 0.25f},
        {"Theme05", 132, 71, true, {0, 3, 4, 4}, Wave::Saw, Wave::Square, 505u, true, 0.0f},
        {"Theme06", 116, 77, false, {0, 4, 5, 3}, Wave::Triangle, Wave::Sine, 606u, true, 0.1f},
        {"Theme07", 108, 67, true, {0, 6, 5, 4}, Wave::Triangle, Wave::Triangle, 707u, true, 0.2f},
        {"Theme08", 138, 73, false, {0, 5, 3, 4}, Wave::Square, Wave::Saw, 808u, true, 0.0f},
        {"Theme09", 94, 70, true, {0, 3, 5, 4}, Wave::Sine, Wave::Sine, 909u, false, 0.15f},
        {"Theme10", 128, 75, false, {0, 4, 3, 4}, Wave::Saw, Wave::Triangle, 1010u, true, 0.05f},
    };
    std::vector<SoundRecipe> all;
    for (const TuneStyle& s : kStyles) {
        all.push_back(Tune(s));
    }
    return all;
}

} // namespace

std::vector<SoundRecipe> SoundRecipes() {
    std::vector<SoundRecipe> all = Effects();
    // Music's list is a temporary that the loop keeps alive, so its tunes can be moved out instead
    // of copying their long tone lists.
    for (SoundRecipe& tune : Music()) {
        all.push_back(std::move(tune));
    }
    return all;
}

// Builds all recipes, tunes included, for each lookup, so it is costly to call often. The match is
// exact and case-sensitive, and the result is a copy that outlives the temporary list.
SoundRecipe FindSoundRecipe(std::string_view name) {
    for (SoundRecipe& r : SoundRecipes()) {
        if (r.name == name) {
            return r;
        }
    }
    return {};
}

void BuildSoundObjects(GameObject& soundManager, const AudioClipRegistry& registry) {
    Scene& scene = soundManager.scene();
    for (const SoundRecipe& r : SoundRecipes()) {
        Transform* group = soundManager.transform().Find(r.group);
        // A match deeper in the tree does not count as the group; only a direct child of the sound
        // manager does.
        if (!group || group->parent() != &soundManager.transform()) {
            group = &scene.CreateGameObject(r.group, &soundManager.transform())->transform();
        }
        // Makes a repeated call harmless to existing sounds: they keep their clip, loop flag and
        // volume, even if the recipe now differs.
        if (group->Find(r.name)) {
            continue;
        }
        std::shared_ptr<const AudioClip> clip = registry.Find(r.name);
        if (!clip) {
            Log::Error("BuildSoundObjects: no clip " + r.name + "!!");
            continue;
        }
        GameObject* sound = scene.CreateGameObject(r.name, group);
        auto* source = sound->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetLoop(r.loop);
        source->SetVolume(r.loop ? kMusicVolume : kEffectVolume);
    }
}

void RegisterSoundClips(AudioClipRegistry& registry, bool withSamples) {
    std::vector<std::shared_ptr<const AudioClip>> made;
    for (SoundRecipe& r : SoundRecipes()) {
        if (withSamples) {
            // Rounds down to whole samples just as Synthesize does, so the announced length agrees
            // with the rendered data. At 22050 Hz, 0.45 seconds becomes 9922 samples, or about
            // 0.44998 seconds.
            const float length = static_cast<float>(static_cast<size_t>(std::max(r.length, 0.01f) *
                                                                        static_cast<float>(kSampleRate))) /
                                 static_cast<float>(kSampleRate);
            // Copied before the call because the lambda moves r away, and the order in which
            // arguments are evaluated is not fixed. The lambda owns its recipe since it may run on
            // the worker long after this list is gone.
            std::string name = r.name;
            auto clip = AudioClip::Deferred(std::move(name), kSampleRate, 1, length, [recipe = std::move(r)] {
                return Synthesize(recipe, kSampleRate);
            });
            made.push_back(clip);
            registry.Register(std::move(clip));
        } else {
            registry.Register(AudioClip::Silent(r.name, r.length));
        }
    }
    if (!made.empty()) {
        WarmUpInBackground(std::move(made));
    }
}

void WarmUpInBackground(std::vector<std::shared_ptr<const AudioClip>> clips) {
    // The lobby tune plays first and the effects are short: those come before the stage tunes.
    std::stable_partition(clips.begin(), clips.end(), [](const auto& c) {
        // Calling rfind from position 0 tests for the prefix. The partition is stable, so the list
        // from RegisterSoundClips comes out as effects, LobbyBgm, then Theme01 to Theme10.
        return c->name == "LobbyBgm" || c->name.rfind("Theme", 0) != 0;
    });
    // One worker for the process, stopped and joined when the program ends.
    static std::jthread worker;
    // The old worker has to finish before the new one starts, so two never render at once. Join
    // can wait for the clip in progress, since a stop is noticed only between clips. The static
    // thread has no lock, so calls must not overlap.
    if (worker.joinable()) {
        worker.request_stop();
        worker.join();
    }
    worker = std::jthread([clips = std::move(clips)](std::stop_token stop) {
        for (const auto& clip : clips) {
            if (stop.stop_requested()) {
                return;
            }
            // The returned samples are ignored; the call is made so that the clip renders them
            // now.
            clip->Samples();
        }
    });
}

} // namespace tv::sound
