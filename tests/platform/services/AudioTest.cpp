/*
 * Exercises AudioSource and AudioClipRegistry without real sound. The fixture installs a
 * NullAudioBackend that records plays and voices, then adds a source holding a silent 0.5 s clip.
 * Scene ticks move playback forward, so the tests step time in small frames and compare the
 * source's own state with what the backend recorded.
 */
#include "TestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Short against the clips used here, so a check can land just before or just after a clip's end.
constexpr float kFrame = 0.05f;

// A fresh scene and null backend, with a source on one object.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<NullAudioBackend>();
        // The backend is installed before the source exists and removed in TearDown, while the
        // scene member is still alive.
        AudioOutput::SetBackend(backend);
        object = scene.CreateGameObject("sound");
        source = object->AddComponent<AudioSource>();
        source->SetClip(AudioClip::Silent("damage", 0.5f));
    }
    void TearDown() override { AudioOutput::SetBackend(nullptr); }
    void RunFor(float seconds) {
        // The small slack stops rounding in the summed floats from adding a frame: 0.2 s gives
        // exactly four ticks.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) {
            scene.Tick(kFrame);
        }
    }

    Scene scene;
    std::shared_ptr<NullAudioBackend> backend;
    // Both pointers refer to things made through the scene; once a test destroys the object,
    // neither may be used.
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioFixture, AClipPlaysForItsLengthOnSceneTimeEvenWhenTimeIsFrozen) {
    Time::SetTimeScale(0.0f); // sound runs on unscaled time
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    RunFor(0.2f);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    // This brings the total to 0.45 s of a 0.5 s clip; the next 0.1 s crosses the end, and the
    // time falls back to zero.
    RunFor(0.25f);
    EXPECT_TRUE(source->isPlaying());
    RunFor(0.1f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    ASSERT_EQ(backend->plays().size(), 1u);
    EXPECT_EQ(backend->plays()[0].clip, "damage");
}

TEST_F(AudioFixture, PlayRestartsFromTheStartAndALoopRunsUntilStopped) {
    source->Play();
    RunFor(0.3f);
    source->Play(); // a second Play starts over rather than layering
    EXPECT_EQ(backend->plays().size(), 2u);
    EXPECT_GE(backend->plays()[0].stoppedAt, 0.0);
    EXPECT_EQ(backend->playingCount(), 1);
    // Had the second Play not started over, 0.3 + 0.45 s would already be past the clip's 0.5 s.
    RunFor(0.45f);
    EXPECT_TRUE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    RunFor(2.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f); // four whole passes and a bit
    source->SetLoop(false);                   // the current pass ends the loop
    // The pass was at 0.1 s when looping was turned off, so this reaches 0.45 s and the next 0.1 s
    // runs past the end.
    RunFor(0.35f);
    EXPECT_TRUE(source->isPlaying());
    RunFor(0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, OneShotsLayerAtTheirOwnLengthAndVolumeAndMuteReachThem) {
    source->SetVolume(0.5f);
    source->PlayOneShot(AudioClip::Silent("get", 0.2f), 0.5f);
    RunFor(0.1f);
    source->PlayOneShot(AudioClip::Silent("getStar", 0.3f));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(backend->playingCount(), 2);
    // A one-shot's volume is the source volume times its own scale: 0.5 * 0.5. Raising the source
    // to 1.0 below turns it into 0.5 while it plays.
    EXPECT_FLOAT_EQ(backend->plays()[0].volume, 0.25f);
    EXPECT_TRUE(backend->plays()[0].oneShot);

    source->SetMute(true);
    source->SetVolume(1.0f);
    EXPECT_TRUE(backend->Find(backend->plays()[1].voice)->mute);
    EXPECT_FLOAT_EQ(backend->Find(backend->plays()[0].voice)->volume, 0.5f);

    // "get" is now 0.25 s old and over, while "getStar" is at 0.15 of 0.3 s. Being muted does not
    // stop it from counting as playing.
    RunFor(0.15f);
    EXPECT_FALSE(backend->IsClipPlaying("get"));
    EXPECT_TRUE(source->isPlaying());
    RunFor(0.2f);
    EXPECT_FALSE(source->isPlaying());

    source->PlayOneShot(AudioClip::Silent("get", 0.2f));
    source->Stop(); // Stop silences one-shots too
    EXPECT_EQ(backend->playingCount(), 0);
}

TEST_F(AudioFixture, DeactivatingStopsTheSourceAndAnInactiveSourceRefusesToPlay) {
    // A looping clip has no end of its own, so the silence checked below can only come from the
    // deactivation.
    source->SetLoop(true);
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend->playingCount(), 0);

    test::LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.ErrorContains("not active"));

    // A copy takes the settings and plays nothing until asked.
    object->SetActive(true);
    // The original is playing when it is copied, which shows that the playing state is not carried
    // over with the loop setting.
    source->Play();
    GameObject* copy = scene.Instantiate(*object);
    auto* copied = copy->GetComponent<AudioSource>();
    EXPECT_TRUE(copied->loop());
    EXPECT_FALSE(copied->isPlaying());
    scene.DestroyImmediate(object);
    EXPECT_EQ(backend->playingCount(), 0);
}

TEST(AudioClipRegistry, FindsClipsByNameAndSamplesGiveTheLength) {
    AudioClipRegistry registry;
    // Samples are interleaved by channel: 300 values over 2 channels are 150 per channel, and at
    // 100 per second that lasts 1.5 s.
    registry.Register(AudioClip::FromSamples("LobbyBgm", 100, 2, std::vector<int16_t>(300)));
    registry.Register(AudioClip::Silent("get", 0.1f));
    ASSERT_TRUE(registry.Contains("LobbyBgm"));
    EXPECT_FLOAT_EQ(registry.Find("LobbyBgm")->length, 1.5f);
    EXPECT_EQ(registry.Find("missing"), nullptr);
    // Registering a name again replaces the earlier clip, so the size stays at two.
    registry.Register(AudioClip::Silent("get", 0.3f));
    EXPECT_FLOAT_EQ(registry.Find("get")->length, 0.3f);
    EXPECT_EQ(registry.size(), 2u);
}

} // namespace
} // namespace tv
