// The game's sounds as synthesiser recipes: effects by the names the game plays, and the music.
#pragma once

#include "app/sound/SoundSynth.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"

#include <string_view>
#include <vector>

namespace tv::sound {

// Sample rate the clips are rendered at.
inline constexpr int kSampleRate = 22050;

// Every sound recipe: the effects, "LobbyBgm" and the stage tunes "Theme01" to "Theme10".
std::vector<SoundRecipe> SoundRecipes();

// The recipe of that name, or an empty one named "" when there is none.
SoundRecipe FindSoundRecipe(std::string_view name);

// Volumes of the sources: music sits under the effects.
inline constexpr float kMusicVolume = 0.55f;
inline constexpr float kEffectVolume = 0.9f;

// Gives the sound manager's object one child per sound under its group ("BGM", "MainGame",
// "SimCity"), each with an audio source on its clip; music loops, effects do not. Groups that exist
// are reused, sounds that exist are left alone.
void BuildSoundObjects(GameObject& soundManager, const AudioClipRegistry& registry);

// Fills the registry with one clip per recipe. With samples false the clips carry only their length,
// which is all a null mixer needs and costs nothing at start-up. With samples the clips are deferred:
// a worker thread renders them one after another while the game starts, and a clip played before
// the worker reached it is rendered on the spot.
void RegisterSoundClips(AudioClipRegistry& registry, bool withSamples);

// Renders the deferred clips on a worker thread, the lobby tune and the effects first. A later call
// stops and replaces the earlier worker.
void WarmUpInBackground(std::vector<std::shared_ptr<const AudioClip>> clips);

} // namespace tv::sound
