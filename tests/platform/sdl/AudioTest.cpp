/*
 * Checks how audio clips turn into WAV bytes and how the mixer's voices start, end, loop and make
 * room for each other. The mixer tests play real time through SDL, so they wait with SDL_Delay and
 * skip themselves when no audio driver opens. Clips come in three kinds here: with samples at
 * hand, with samples made on first demand, and silent ones that have only a length.
 */
#include "platform/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tv::sdl {
namespace {

TEST(EncodeWav, WritesAPcmHeaderAndTheSamples) {
    auto clip = AudioClip::FromSamples("c", 22050, 1, {1, -2, 3});
    const std::vector<uint8_t> wav = EncodeWav(*clip);
    // A 44-byte header, then three mono samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    // The sample rate is stored low byte first. 22050 fits in 16 bits, so the two low bytes hold
    // all of it.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050 & 0xFFFF);
    // The second sample starts at 44 + 2 = 46. The cast brings back the sign: 0xFFFE reads as -2.
    EXPECT_EQ(static_cast<int16_t>(wav[46] | (wav[47] << 8)), -2);
}

// Runs on SDL's dummy audio driver (set by the test's environment), which mixes without a device.
TEST(SdlAudioBackend, PlaysStopsAndLoops) {
    SdlAudioBackend mixer;
    if (!mixer.ok()) {
        GTEST_SKIP() << "no audio driver: " << SDL_GetError();
    }
    std::vector<int16_t> tone(22050 / 5, 1000); // 0.2 s
    auto clip = AudioClip::FromSamples("tone", 22050, 1, tone);
    VoiceRequest once;
    once.clip = clip;
    const VoiceId a = mixer.Play(once);
    ASSERT_NE(a, 0u);
    EXPECT_TRUE(mixer.IsPlaying(a));
    VoiceRequest looped = once;
    looped.loop = true;
    const VoiceId b = mixer.Play(looped);
    // Twice the tone's length: the one-shot is over, while the loop has wrapped, so its position
    // stays below 0.2 s.
    SDL_Delay(400);
    EXPECT_FALSE(mixer.IsPlaying(a)) << "a one-shot ends after its length";
    EXPECT_TRUE(mixer.IsPlaying(b)) << "a loop plays on";
    EXPECT_LT(mixer.Position(b), 0.2f);
    mixer.Stop(b);
    EXPECT_FALSE(mixer.IsPlaying(b));
    EXPECT_EQ(mixer.Position(b), 0.0f);
    mixer.Stop(b); // stopping an ended voice does nothing
}

TEST(SdlAudioBackend, AClipPlaysAtMostItsVoiceLimitAtOnce) {
    SdlAudioBackend mixer;
    if (!mixer.ok()) {
        GTEST_SKIP() << "no audio driver";
    }
    auto hit = AudioClip::FromSamples("hit", 22050, 1, std::vector<int16_t>(22050, 500)); // 1 s
    auto other = AudioClip::FromSamples("other", 22050, 1, std::vector<int16_t>(22050, 500));
    VoiceRequest request;
    request.clip = hit;
    std::vector<VoiceId> voices;
    // Six requests must exceed the voice limit, or the first voice would not be pushed out. The
    // clip lasts 1 s so that voices do not run out by themselves before the checks.
    for (int i = 0; i < 6; ++i) {
        voices.push_back(mixer.Play(request));
    }
    request.clip = other;
    const VoiceId otherVoice = mixer.Play(request);
    EXPECT_EQ(mixer.VoicesOf(*hit), SdlAudioBackend::kVoicesPerClip);
    // The newest hits play on, the oldest made room, and another clip is not touched.
    EXPECT_FALSE(mixer.IsPlaying(voices.front()));
    EXPECT_TRUE(mixer.IsPlaying(voices.back()));
    EXPECT_TRUE(mixer.IsPlaying(otherVoice));
}

TEST(AudioClip, ADeferredClipIsMadeOnceWhoeverAsksFirst) {
    std::atomic<int> made{0};
    // The length is passed in and must agree with what the function makes: 11025 samples at 22050
    // a second are 0.5 s.
    auto clip = AudioClip::Deferred("tune", 22050, 1, 0.5f, [&made] {
        ++made;
        return std::vector<int16_t>(11025, 7);
    });
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_TRUE(clip->HasSamples());
    // Asking for the length or whether there are samples must not run the function; only Samples()
    // may.
    EXPECT_FALSE(clip->Ready());
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) {
        // The threads hold clip by reference and bump a shared counter, hence the atomic and the
        // joins before the count is read.
        askers.emplace_back([&clip] { EXPECT_EQ(clip->Samples().size(), 11025u); });
    }
    for (std::thread& t : askers) {
        t.join();
    }
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(clip->Ready());
    EXPECT_EQ(EncodeWav(*clip).size(), 44u + 2u * 11025u);
    EXPECT_FALSE(AudioClip::Silent("quiet", 1.0f)->HasSamples());
}

TEST(SdlAudioBackend, ClipsWithoutSamplesKeepTime) {
    SdlAudioBackend mixer;
    if (!mixer.ok()) {
        GTEST_SKIP() << "no audio driver";
    }
    VoiceRequest silent;
    silent.clip = AudioClip::Silent("s", 0.1f);
    const VoiceId v = mixer.Play(silent);
    EXPECT_TRUE(mixer.IsPlaying(v));
    SDL_Delay(200);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

} // namespace
} // namespace tv::sdl
