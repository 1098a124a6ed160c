// The game's sounds as synthesiser recipes: effects by the names the game plays, and the music.
#pragma once

#include "app/sound/SoundSynth.h"
#include "platform/audio/AudioClip.h"

#include <string_view>
#include <vector>

namespace tv::sound {

// Sample rate the clips are rendered at.
inline constexpr int kSampleRate = 22050;

// Every sound recipe: the effects, "LobbyBgm" and the stage tunes "Theme01" to "Theme10".
std::vector<SoundRecipe> SoundRecipes();

// The recipe of that name, or an empty one named "" when there is none.
SoundRecipe FindSoundRecipe(std::string_view name);

// Fills the registry with one clip per recipe. With samples false the clips carry only their length,
// which is all a null mixer needs and costs nothing at start-up.
void RegisterSoundClips(AudioClipRegistry& registry, bool withSamples);

} // namespace tv::sound
