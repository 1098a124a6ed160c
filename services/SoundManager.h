// The game's single sound player: named sounds under named groups, music by game state and stage,
// and the three player switches for music, effects and vibration.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class SoundManager : public Behaviour {
public:
    // What the player allows; all off until the stored settings are read at scene load.
    struct SettingInfo {
        bool bSoundBGM = false;
        bool bSoundEffect = false;
        bool bVibrate = false;
        bool bAlarm = false; // not used by the game
    };

    // The scene's SoundManager, or null.
    static SoundManager* Instance() { return SceneInstance<SoundManager>::Get(); }
    // Vibration length in milliseconds for a lost head.
    static constexpr int TIME_VIBRATION_SHORT = 250;

    SettingInfo infoSetting;
    // Looping sources started through Play and not yet stopped.
    std::vector<Ref<AudioSource>> mPlayBGMList;
    // The switches' own on/off memory, used by the toggles.
    bool isBGM = true;
    bool isSound = true;
    bool isVibrate = true;

    SoundManager() = default;
    SoundManager(const SoundManager&) = default;
    ~SoundManager() override = default;

    // Registers the instance and reads the three stored switches (default on).
    void Awake() override;

    // Plays a sound of a group; an empty group names a sound directly under this object. One-shots
    // restart, music starts only when it is not already playing.
    void Play(std::string_view soundName, std::string_view dirName);
    void Stop(std::string_view soundName, std::string_view dirName);
    // Stops every tune started through Play.
    void StopBGM();
    // The lobby tune in the menu, the stage tune once a stage is set up; nothing in other states.
    void PlayBGM();
    // Playback position of a sound in seconds; 0 when the group or the sound is missing.
    float GetPlayTime(std::string_view soundName, std::string_view dirName) const;
    // Whether the switches allow a sound of this group: "BGM" follows music, others follow effects.
    bool CheckPlaySound(std::string_view dirName) const;

    // The options panel's switches; each gets the mark that shows while its setting is off.
    void SetBGM(GameObject* offMark);
    void SetSound(GameObject* offMark);
    void SetVibrate(GameObject* offMark);

    // The stage tune for a 0-based stage index, "Theme01" to "Theme10".
    static const char* StageTune(int stageIndex);

private:
    // The group object, or this object for an empty name; null when missing.
    Transform* FindGroup(std::string_view dirName) const;
    static Transform* FindChild(const Transform& parent, std::string_view name);
    AudioSource* FindSource(std::string_view soundName, std::string_view dirName, bool log) const;
    // One switch: turns the setting on or off by its mark and memory, stores it, and shows the mark.
    bool Toggle(GameObject* offMark, bool& memory, bool& setting, const char* key);
};

} // namespace tv
