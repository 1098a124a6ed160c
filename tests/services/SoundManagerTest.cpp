/*
 * Runs the sound manager against a mixer that plays nothing but records each clip, so the tests
 * can ask what is playing and how often it was started. The stored switches are read when the
 * scene loads, and each later toggle changes the switch, its mark object and the stored value
 * together. Play and Stop find a sound by its name within a group, and the group decides which
 * switch applies. Music is also kept in a list of playing sources, which the tests watch next to
 * the mixer.
 */
#include "services/SoundManager.h"

#include "app/sound/SoundRecipes.h"
#include "flow/GameController.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/services/VibrationService.h"
#include "server/GameData.h"
#include "services/Vibration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// A scene holding the sound manager with every game sound under its group, playing through a
// null mixer that records what it was asked, and a vibration motor that counts.
class SoundFixture : public ::testing::Test {
protected:
    // The backend and the clips must be in place before Load, which builds sources that use both.
    void SetUp() override {
        Preferences::DeleteAll();
        GameData::ResetForTests();
        previousSink_ = Log::SetSink([this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                errors_.emplace_back(message);
            }
        });
        mixer_ = std::make_shared<NullAudioBackend>();
        AudioOutput::SetBackend(mixer_);
        sound::RegisterSoundClips(clips_, false);
        // Bind hands back the motor that was bound before, which TearDown restores.
        previousMotor_ = Vibration::Bind(&motor_);
    }

    void TearDown() override {
        // The sources go first, while the mixer is still set. The motor and the sink then have to
        // be unbound because both refer to members of this fixture.
        scene_.reset();
        Vibration::Bind(previousMotor_);
        AudioOutput::SetBackend(nullptr);
        Log::SetSink(previousSink_);
        GameData::ResetForTests();
        Preferences::DeleteAll();
    }

    // Builds the scene, which loads the stored switches, as a scene load would.
    SoundManager& Load() {
        // A second call in one test acts as a reload: scene and manager are new, while the stored
        // settings stay.
        scene_.reset();
        scene_ = std::make_unique<Scene>();
        GameObject* object = scene_->CreateGameObject("SoundManager");
        // Kept inactive until the groups and their sounds hang under it, so the manager wakes with
        // its children already there.
        object->SetActive(false);
        manager_ = object->AddComponent<SoundManager>();
        sound::BuildSoundObjects(*object, clips_);
        object->SetActive(true);
        return *manager_;
    }

    void Advance(float seconds) {
        // Whole frames only; the fraction is cut off, so 2.0 s gives 120 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            scene_->Tick(1.0f / 60.0f);
        }
    }

    // Asks the mixer by clip name, not the manager, so a tune the manager lost track of would
    // still show up.
    std::vector<std::string> PlayingMusic() const {
        std::vector<std::string> out;
        for (const char* tune : {"LobbyBgm", "Theme01", "Theme02", "Theme03", "Theme04", "Theme05", "Theme06",
                                 "Theme07", "Theme08", "Theme09", "Theme10"}) {
            if (mixer_->IsClipPlaying(tune)) {
                out.emplace_back(tune);
            }
        }
        return out;
    }

    // Valid only after Load, since the state lives in the scene.
    RunState& run() { return scene_->GetSystem<RunState>(); }
    std::unique_ptr<Scene> scene_;
    SoundManager* manager_ = nullptr;
    std::shared_ptr<NullAudioBackend> mixer_;
    AudioClipRegistry clips_;
    HeadlessVibration motor_;
    VibrationService* previousMotor_ = nullptr;
    Log::Sink previousSink_;
    std::vector<std::string> errors_;
};

// The three switches default to on when nothing is stored; the alarm flag starts off.
TEST_F(SoundFixture, FreshInstallStartsWithEverySwitchOn) {
    SoundManager& sm = Load();
    EXPECT_EQ(SoundManager::Instance(), &sm);
    EXPECT_TRUE(sm.infoSetting.bSoundBGM);
    EXPECT_TRUE(sm.infoSetting.bSoundEffect);
    EXPECT_TRUE(sm.infoSetting.bVibrate);
    EXPECT_FALSE(sm.infoSetting.bAlarm);
}

TEST_F(SoundFixture, StoredSwitchesAreReadAtLoad) {
    // Mixed values, so a key read into the wrong switch would show.
    Preferences::SetInt("saved_BGM", 0);
    Preferences::SetInt("saved_Sound", 1);
    Preferences::SetInt("saved_Vibrate", 0);
    SoundManager& sm = Load();
    EXPECT_FALSE(sm.infoSetting.bSoundBGM);
    EXPECT_TRUE(sm.infoSetting.bSoundEffect);
    EXPECT_FALSE(sm.infoSetting.bVibrate);
}

// The menu plays the lobby tune whatever the stage. Below stage 100 each ten stages share a theme:
// 9 gives Theme01, 10 gives Theme02 and 99 gives Theme10. From 100 on that rule no longer holds,
// so 105 gives Theme06 and 119 gives Theme04. The states during and after play start no music.
TEST_F(SoundFixture, MusicFollowsGameStateAndStage) {
    struct Case {
        GameState state;
        int stage;
        const char* tune; // nullptr: nothing plays
    };
    const Case cases[] = {
        {GameState::MENU, 57, "LobbyBgm"},      {GameState::GAMEREADY, 0, "Theme01"},
        {GameState::GAMEREADY, 9, "Theme01"},   {GameState::GAMEREADY, 10, "Theme02"},
        {GameState::GAMEREADY, 99, "Theme10"},  {GameState::GAMEREADY, 105, "Theme06"},
        {GameState::GAMEREADY, 119, "Theme04"}, {GameState::GAMEREADY, 130, "Theme01"},
        {GameState::GAMEREADY, 150, "Theme09"}, {GameState::GAMEREADY, 189, "Theme07"},
        {GameState::GAMEREADY, 199, "Theme10"}, {GameState::GAMEREADY, 250, "Theme10"},
        {GameState::GAME, 0, nullptr},          {GameState::GAMECLEAR, 0, nullptr},
        {GameState::GAMEOVER, 0, nullptr},
    };
    SoundManager& sm = Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.state)) + " stage " + std::to_string(c.stage));
        run().gameState = c.state;
        run().stage = c.stage;
        // Clears the tune of the case before; music loops, so it would otherwise still be playing
        // and spoil the exact match.
        sm.StopBGM();
        sm.PlayBGM();
        if (c.tune) {
            EXPECT_THAT(PlayingMusic(), ::testing::ElementsAre(c.tune));
            ASSERT_EQ(sm.mPlayBGMList.size(), 1u);
            EXPECT_TRUE(sm.mPlayBGMList[0]->loop());
        } else {
            EXPECT_TRUE(PlayingMusic().empty());
            EXPECT_TRUE(sm.mPlayBGMList.empty());
        }
    }
}

TEST_F(SoundFixture, MusicStartsOnceAndEffectsRestart) {
    SoundManager& sm = Load();
    sm.Play("LobbyBgm", "BGM");
    // Music already playing is left to run on, so the mixer sees one start and the list gets no
    // second entry.
    sm.Play("LobbyBgm", "BGM");
    EXPECT_EQ(mixer_->PlayCount("LobbyBgm"), 1);
    EXPECT_EQ(sm.mPlayBGMList.size(), 1u);
    sm.Play("damage", "MainGame");
    sm.Play("damage", "MainGame");
    EXPECT_EQ(mixer_->PlayCount("damage"), 2);
    // Effects never enter the music list.
    EXPECT_EQ(sm.mPlayBGMList.size(), 1u);

    // Effects end by themselves; music loops on.
    Advance(2.0f);
    EXPECT_FALSE(mixer_->IsClipPlaying("damage"));
    EXPECT_TRUE(mixer_->IsClipPlaying("LobbyBgm"));
    // Two seconds were played; the lower bound leaves room for frame rounding.
    EXPECT_GT(sm.GetPlayTime("LobbyBgm", "BGM"), 1.5f);

    sm.Stop("LobbyBgm", "BGM");
    EXPECT_FALSE(mixer_->IsClipPlaying("LobbyBgm"));
    EXPECT_TRUE(sm.mPlayBGMList.empty());
}

TEST_F(SoundFixture, SwitchingMusicOffStopsItAndStoresIt) {
    SoundManager& sm = Load();
    GameObject* mark = scene_->CreateGameObject("TrBgmOff");
    // A hidden mark stands for "on", so the first call below switches the music off.
    mark->SetActive(false);
    sm.PlayBGM();
    ASSERT_THAT(PlayingMusic(), ::testing::ElementsAre("LobbyBgm"));

    sm.SetBGM(mark);
    EXPECT_TRUE(PlayingMusic().empty());
    EXPECT_FALSE(sm.infoSetting.bSoundBGM);
    // The default of -1 tells a stored 0 from a value never written.
    EXPECT_EQ(Preferences::GetInt("saved_BGM", -1), 0);
    EXPECT_TRUE(mark->activeSelf());

    // With music off, entering the lobby plays nothing.
    sm.StopBGM();
    sm.PlayBGM();
    EXPECT_TRUE(PlayingMusic().empty());

    // Switching it on plays the lobby tune at once.
    sm.SetBGM(mark);
    EXPECT_THAT(PlayingMusic(), ::testing::ElementsAre("LobbyBgm"));
    EXPECT_EQ(Preferences::GetInt("saved_BGM", -1), 1);
    EXPECT_FALSE(mark->activeSelf());
}

TEST_F(SoundFixture, StoredOffSwitchTurnsOnFromItsShownMark) {
    Preferences::SetInt("saved_Sound", 0);
    SoundManager& sm = Load();
    // The options panel shows the mark of a stored "off"; the switch's own memory still reads on.
    GameObject* mark = scene_->CreateGameObject("TrSoundOff");
    // One call is enough: a shown mark and a stored 0 end as a hidden mark and a stored 1.
    sm.SetSound(mark);
    EXPECT_TRUE(sm.infoSetting.bSoundEffect);
    EXPECT_EQ(Preferences::GetInt("saved_Sound", -1), 1);
    EXPECT_FALSE(mark->activeSelf());
}

TEST_F(SoundFixture, EffectsOffSilencesEffectsButNotMusic) {
    SoundManager& sm = Load();
    // Started before the effects go off, to show at the end that it plays on.
    sm.PlayBGM();
    GameObject* mark = scene_->CreateGameObject("TrSoundOff");
    mark->SetActive(false);
    sm.SetSound(mark);
    EXPECT_EQ(Preferences::GetInt("saved_Sound", -1), 0);
    for (const char* effect : {"damage", "blocking", "get", "getStar", "click"}) {
        sm.Play(effect, "MainGame");
        EXPECT_EQ(mixer_->PlayCount(effect), 0) << effect;
    }
    // The effects switch also covers this group, not only MainGame.
    sm.Play("getCoin", "SimCity");
    EXPECT_EQ(mixer_->PlayCount("getCoin"), 0);
    EXPECT_TRUE(mixer_->IsClipPlaying("LobbyBgm"));
}

TEST_F(SoundFixture, StopDoesNothingForASwitchedOffGroup) {
    SoundManager& sm = Load();
    sm.Play("fireballRun", "MainGame");
    // Sets the flag directly instead of calling SetSound, so only Stop could end the clip. Stop
    // checks the switch first and returns, so a running effect has to be stopped while its switch
    // is still on.
    sm.infoSetting.bSoundEffect = false;
    sm.Stop("fireballRun", "MainGame");
    EXPECT_TRUE(mixer_->IsClipPlaying("fireballRun"));
}

TEST_F(SoundFixture, MissingSoundsAndGroupsAreLogged) {
    SoundManager& sm = Load();
    sm.Play("xyz", "MainGame");
    sm.Play("damage", "NoSuchGroup");
    sm.Stop("xyz", "MainGame");
    // One error per call, in call order. Stop shares the wording of Play, and an unknown group has
    // a message of its own.
    EXPECT_THAT(errors_, ::testing::ElementsAre("--- Sounds...Play...Error... xyz ---", "childDir == null",
                                                "--- Sounds...Play...Error... xyz ---"));
    // A sound or group that can't be found gives a time of 0, the same as one that has not
    // started.
    EXPECT_EQ(sm.GetPlayTime("xyz", "MainGame"), 0.0f);
    EXPECT_EQ(sm.GetPlayTime("damage", "NoSuchGroup"), 0.0f);
}

TEST_F(SoundFixture, EmptyGroupNamesASoundUnderTheManager) {
    SoundManager& sm = Load();
    // The object is named ding but carries the click clip: the manager looks up object names,
    // while the mixer counts by clip name.
    GameObject* direct = scene_->CreateGameObject("ding", &sm.transform());
    direct->AddComponent<AudioSource>()->SetClip(clips_.Find("click"));
    sm.Play("ding", "");
    EXPECT_EQ(mixer_->PlayCount("click"), 1);
}

TEST_F(SoundFixture, VibratesOnlyWhileItsSwitchIsOn) {
    // The switch belongs to the manager, so without one the call leaves the motor alone.
    Vibration::Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    EXPECT_EQ(motor_.count(), 0) << "no sound manager yet";

    SoundManager& sm = Load();
    Vibration::Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    EXPECT_EQ(motor_.count(), 1);
    // The motor gets the constant's length in milliseconds unchanged.
    EXPECT_EQ(motor_.lastMilliseconds(), 250);

    GameObject* mark = scene_->CreateGameObject("TrVibrateOff");
    mark->SetActive(false);
    sm.SetVibrate(mark);
    EXPECT_EQ(Preferences::GetInt("saved_Vibrate", -1), 0);
    Vibration::Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    // Still the one from before: the call made with the switch off never reached the motor.
    EXPECT_EQ(motor_.count(), 1);

    sm.SetVibrate(mark);
    Vibration::Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    EXPECT_EQ(motor_.count(), 2);
}

TEST_F(SoundFixture, StoredVibrationOffSurvivesAReload) {
    SoundManager& sm = Load();
    GameObject* mark = scene_->CreateGameObject("TrVibrateOff");
    mark->SetActive(false);
    sm.SetVibrate(mark);
    // The old scene dies here and takes sm and mark with it, so neither may be used afterwards.
    // The new manager knows of the switch only through the stored 0.
    Load();
    Vibration::Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    EXPECT_EQ(motor_.count(), 0);
}

} // namespace
} // namespace tv
