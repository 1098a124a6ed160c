/*
 * Plays and stops sounds that exist as child objects of the manager, found by group name and then
 * sound name. Play and Stop first consult the switch for the group, and looping sources that Play
 * has started are listed so that StopBGM can end them together. The switches are read from the
 * preferences in Awake and written back by each toggle.
 */
#include "services/SoundManager.h"

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "services/RunState.h"

#include <algorithm>

namespace tv {

namespace {
constexpr const char* kMusicGroup = "BGM";
constexpr const char* kLobbyTune = "LobbyBgm";
} // namespace

void SoundManager::Awake() {
    SceneInstance<SoundManager>::Set(*this);
    // A switch that was never saved counts as on.
    infoSetting.bSoundBGM = Preferences::GetInt("saved_BGM", 1) == 1;
    infoSetting.bSoundEffect = Preferences::GetInt("saved_Sound", 1) == 1;
    infoSetting.bVibrate = Preferences::GetInt("saved_Vibrate", 1) == 1;
}

const char* SoundManager::StageTune(int stageIndex) {
    static constexpr const char* kTunes[20] = {
        "Theme01", "Theme02", "Theme03", "Theme04", "Theme05", "Theme06", "Theme07",
        "Theme08", "Theme09", "Theme10", "Theme06", "Theme04", "Theme03", "Theme01",
        "Theme05", "Theme09", "Theme08", "Theme06", "Theme07", "Theme10",
    };
    // Ten stages share a tune: stages 0 to 9 give entry 0 (Theme01), stage 105 gives entry 10
    // (Theme06), and from 190 on it stays at entry 19 (Theme10). The 10 is fixed here and does not
    // follow RunState::level.
    return kTunes[std::clamp(stageIndex / 10, 0, 19)];
}

bool SoundManager::CheckPlaySound(std::string_view dirName) const {
    // Every group but "BGM", the empty name included, obeys the effects switch.
    return dirName == kMusicGroup ? infoSetting.bSoundBGM : infoSetting.bSoundEffect;
}

// Looks at direct children only and returns the first match, so names should be unique within a
// group.
Transform* SoundManager::FindChild(const Transform& parent, std::string_view name) {
    for (Transform* child : parent.children()) {
        if (child->gameObject()->name() == name) {
            return child;
        }
    }
    return nullptr;
}

Transform* SoundManager::FindGroup(std::string_view dirName) const {
    // An empty group name means the sound hangs directly under the manager.
    if (dirName.empty()) {
        return &transform();
    }
    return FindChild(transform(), dirName);
}

AudioSource* SoundManager::FindSource(std::string_view soundName, std::string_view dirName, bool log) const {
    Transform* group = FindGroup(dirName);
    if (!group) {
        if (log) {
            Log::Error("childDir == null");
        }
        return nullptr;
    }
    Transform* sound = FindChild(*group, soundName);
    AudioSource* source = sound ? sound->gameObject()->GetComponent<AudioSource>() : nullptr;
    if (!source && log) {
        Log::Error("--- Sounds...Play...Error... " + std::string(soundName) + " ---");
    }
    return source;
}

void SoundManager::Play(std::string_view soundName, std::string_view dirName) {
    if (!CheckPlaySound(dirName)) {
        return;
    }
    AudioSource* source = FindSource(soundName, dirName, true);
    if (!source) {
        return;
    }
    // A one-shot sound is started on every call; a looping one already playing is left to run on,
    // so repeated calls do not restart the music.
    if (!source->loop()) {
        source->Play();
        return;
    }
    if (!source->isPlaying()) {
        source->Play();
    }
    // Listed once however often it is played. The test is the loop flag, not the group, so StopBGM
    // also ends looping effects.
    const bool listed = std::any_of(mPlayBGMList.begin(), mPlayBGMList.end(),
                                    [source](const Ref<AudioSource>& s) { return s.Get() == source; });
    if (!listed) {
        mPlayBGMList.emplace_back(source);
    }
}

void SoundManager::Stop(std::string_view soundName, std::string_view dirName) {
    if (!CheckPlaySound(dirName)) {
        return;
    }
    AudioSource* source = FindSource(soundName, dirName, true);
    if (!source) {
        return;
    }
    source->Stop();
    if (source->loop()) {
        std::erase_if(mPlayBGMList, [source](const Ref<AudioSource>& s) { return s.Get() == source; });
    }
}

void SoundManager::StopBGM() {
    for (const Ref<AudioSource>& source : mPlayBGMList) {
        if (AudioSource* s = source.Get()) {
            s->Stop();
        }
    }
    mPlayBGMList.clear();
}

void SoundManager::PlayBGM() {
    // The tune that is already playing is not stopped here; a caller changing tunes calls StopBGM
    // first. States other than MENU and GAMEREADY leave the music as it is.
    const RunState& run = RunState::Of(*this);
    switch (run.gameState.value()) {
    case GameState::MENU:
        Play(kLobbyTune, kMusicGroup);
        break;
    case GameState::GAMEREADY:
        Play(StageTune(run.stage), kMusicGroup);
        break;
    default:
        break;
    }
}

float SoundManager::GetPlayTime(std::string_view soundName, std::string_view dirName) const {
    AudioSource* source = FindSource(soundName, dirName, false);
    return source ? source->time() : 0.0f;
}

bool SoundManager::Toggle(GameObject* offMark, bool& memory, bool& setting, const char* key) {
    const bool markShowing = offMark && offMark->activeSelf();
    // A showing mark means "off", so the press turns the switch on whatever memory holds. With the
    // mark hidden or absent, memory is flipped: true gives off, false gives on.
    const bool on = markShowing || !memory;
    memory = on;
    setting = on;
    Preferences::SetInt(key, on ? 1 : 0);
    Preferences::Save();
    if (offMark) {
        offMark->SetActive(!on);
    }
    return on;
}

void SoundManager::SetBGM(GameObject* offMark) {
    // Toggle has already stored the new setting, which Play needs in order to get past its check.
    // Turning off uses StopBGM because Stop would return early now that the switch is off.
    if (Toggle(offMark, isBGM, infoSetting.bSoundBGM, "saved_BGM")) {
        Play(kLobbyTune, kMusicGroup);
    } else {
        StopBGM();
    }
}

void SoundManager::SetSound(GameObject* offMark) {
    Toggle(offMark, isSound, infoSetting.bSoundEffect, "saved_Sound");
}

void SoundManager::SetVibrate(GameObject* offMark) {
    Toggle(offMark, isVibrate, infoSetting.bVibrate, "saved_Vibrate");
}

} // namespace tv
