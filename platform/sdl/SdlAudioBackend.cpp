/*
 * Plays clips through SDL_mixer and keeps a table of voices addressed by id. Play encodes a clip
 * as a WAV in memory, loads it once as a chunk, starts it on a mixer channel and records the
 * voice. Two tables must agree: voices_ leads from an id to its channel, and channelVoice_ leads
 * from a channel back to the id that owns it, with 0 for none. Without a device, or for a clip
 * without samples, a voice is silent and runs on the clock alone, so callers can still ask for its
 * state and position.
 */
#include "platform/sdl/SdlAudioBackend.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv::sdl {

namespace {
// Writes the low byte first whatever the host's byte order, as WAV requires; Put32 builds on it,
// so 0x01020304 comes out as 04 03 02 01.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
} // namespace

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
    std::vector<uint8_t> out;
    const std::vector<int16_t>& samples = clip.Samples();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The lower limit of 1 keeps the channel count and rate in the header from being zero.
    const uint16_t channels = static_cast<uint16_t>(std::max(clip.channels, 1));
    const uint32_t rate = static_cast<uint32_t>(std::max(clip.sampleRate, 1));
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) {
        out.push_back(static_cast<uint8_t>(c));
    }
    // The RIFF size leaves out the first 8 bytes of the file: 44 bytes of header less 8 is 36.
    Put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) {
        out.push_back(static_cast<uint8_t>(c));
    }
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per sample frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) {
        out.push_back(static_cast<uint8_t>(c));
    }
    Put32(out, dataBytes);
    for (int16_t s : samples) {
        Put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

SdlAudioBackend::SdlAudioBackend(int channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio: no audio subsystem: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Error(std::string("Audio: device not opened: ") + Mix_GetError());
        // Undone here because the destructor shuts SDL audio down only when ownsMixer_ is set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    ownsMixer_ = true;
    Uint16 format = 0;
    int deviceChannels = 0;
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannels);
    // The mixer reports how many channels it really has, and channelVoice_ is sized from that
    // count, so a channel number below channels_ is a valid index.
    channels_ = Mix_AllocateChannels(std::max(channels, 8));
    channelVoice_.assign(static_cast<size_t>(channels_), 0);
    open_ = true;
    Log::Info("Audio: mixer open at " + std::to_string(deviceRate_) + " Hz, " + std::to_string(channels_) +
              " channels");
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!ownsMixer_) {
        return;
    }
    // Playback stops before the chunks it reads are freed, and the chunks go before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [key, entry] : chunks_) {
        Mix_FreeChunk(entry.second);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Caches chunks by clip address. The entry holds the clip weakly, so an expired one shows that the
// address now belongs to another clip and its chunk must not be reused.
Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (!it->second.first.expired()) {
            return it->second.second;
        }
        // A new clip at the address of one that is gone.
        Mix_FreeChunk(it->second.second);
        chunks_.erase(it);
    }
    const std::vector<uint8_t> wav = EncodeWav(*clip);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // The stream reads straight from wav, which must live until the load ends. The mixer decodes
    // into its own buffer, and the 1 makes it close the stream.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        Log::Error("Audio: clip " + clip->name + " not loaded: " + Mix_GetError());
        return nullptr;
    }
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
}

// Muting sends 0 but leaves v.volume alone, so unmuting restores the level. With the mixer's
// maximum of 128, a volume of 0.5 becomes 64.
void SdlAudioBackend::Apply(const Voice& v) {
    if (v.channel >= 0) {
        Mix_Volume(v.channel,
                   v.mute ? 0
                          : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

int SdlAudioBackend::VoicesOf(const AudioClip& clip) const {
    int n = 0;
    for (const auto& [id, v] : voices_) {
        n += v.clip.get() == &clip && IsPlaying(id) ? 1 : 0;
    }
    return n;
}

// Stops the oldest playing voices of the clip until one more fits under the limit. Ids only grow,
// so the smallest id is the oldest.
void SdlAudioBackend::MakeRoomFor(const AudioClip& clip) {
    while (VoicesOf(clip) >= kVoicesPerClip) {
        VoiceId oldest = 0;
        for (const auto& [id, v] : voices_) {
            if (v.clip.get() == &clip && IsPlaying(id) && (oldest == 0 || id < oldest)) {
                oldest = id;
            }
        }
        // A voice can run out between the count and this search; without the return the loop would
        // stop nothing.
        if (oldest == 0) {
            return;
        }
        Stop(oldest);
    }
}

VoiceId SdlAudioBackend::Play(const VoiceRequest& request) {
    if (!request.clip) {
        return 0;
    }
    if (!request.loop) {
        MakeRoomFor(*request.clip);
    }
    Voice v;
    v.clip = request.clip;
    v.volume = request.volume;
    v.mute = request.mute;
    v.loop = request.loop;
    v.startedMs = SDL_GetTicks64();
    const VoiceId id = next_++;
    if (open_ && request.clip->HasSamples()) {
        if (Mix_Chunk* chunk = ChunkFor(request.clip)) {
            const int channel = Mix_PlayChannel(-1, chunk, request.loop ? -1 : 0);
            if (channel >= 0 && channel < channels_) {
                v.channel = channel;
                // The previous voice on this channel has ended but may still be in the table.
                // Dropping it keeps a late SetVolume or SetMute on the old id from changing the
                // new sound.
                if (VoiceId old = channelVoice_[static_cast<size_t>(channel)]; old != 0) {
                    voices_.erase(old);
                }
                channelVoice_[static_cast<size_t>(channel)] = id;
                Apply(v);
            } else {
                Log::Error(std::string("Audio: no free channel for ") + request.clip->name);
                return 0;
            }
        }
    } else {
        v.silent = true;
    }
    // Forget voices that ended on their own so the table stays small.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!IsPlaying(it->first)) {
            if (it->second.channel >= 0 &&
                channelVoice_[static_cast<size_t>(it->second.channel)] == it->first) {
                channelVoice_[static_cast<size_t>(it->second.channel)] = 0;
            }
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    voices_[id] = std::move(v);
    return id;
}

// Finds the table entry only; the voice may have ended already, which IsPlaying decides. The
// pointer is good until that entry is erased.
const SdlAudioBackend::Voice* SdlAudioBackend::Live(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    // The channel is halted only while this voice owns it, so a stale id cannot cut off a newer
    // sound.
    if (it->second.channel >= 0 && channelVoice_[static_cast<size_t>(it->second.channel)] == voice) {
        Mix_HaltChannel(it->second.channel);
        channelVoice_[static_cast<size_t>(it->second.channel)] = 0;
    }
    voices_.erase(it);
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) {
        it->second.volume = volume;
        Apply(it->second);
    }
}

void SdlAudioBackend::SetMute(VoiceId voice, bool mute) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) {
        it->second.mute = mute;
        Apply(it->second);
    }
}

void SdlAudioBackend::SetLoop(VoiceId voice, bool loop) {
    // A mixer channel's loop count is fixed when it starts; the new setting shows in Position and
    // IsPlaying, and a looping voice switched to one-shot ends at its next pass.
    auto it = voices_.find(voice);
    if (it != voices_.end()) {
        it->second.loop = loop;
    }
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = Live(voice);
    if (!v) {
        return false;
    }
    const float elapsed = static_cast<float>(SDL_GetTicks64() - v->startedMs) / 1000.0f;
    // A one-shot ends by the clock at its clip's length, even if the mixer is still finishing. A
    // silent loop therefore plays until it is stopped.
    if (!v->loop && elapsed >= v->clip->length) {
        return false;
    }
    if (v->silent) {
        return true;
    }
    return v->channel >= 0 && channelVoice_[static_cast<size_t>(v->channel)] == voice &&
           Mix_Playing(v->channel);
}

float SdlAudioBackend::Position(VoiceId voice) const {
    if (!IsPlaying(voice)) {
        return 0.0f;
    }
    const Voice* v = Live(voice);
    const float elapsed = static_cast<float>(SDL_GetTicks64() - v->startedMs) / 1000.0f;
    // Wraps the time for loops: 5.5 seconds into a 2 second clip gives 1.5. A zero length would
    // make fmod return NaN.
    return v->clip->length > 0.0f ? std::fmod(elapsed, v->clip->length) : 0.0f;
}

void SdlAudioBackend::PauseAll(bool paused) {
    if (!open_) {
        return;
    }
    if (paused) {
        Mix_Pause(-1);
        pausedAt_ = SDL_GetTicks64();
    } else {
        Mix_Resume(-1);
        // Keep positions where they stood while paused.
        const Uint64 gap = pausedAt_ ? SDL_GetTicks64() - pausedAt_ : 0;
        for (auto& [id, v] : voices_) {
            v.startedMs += gap;
        }
        pausedAt_ = 0;
    }
}

} // namespace tv::sdl
