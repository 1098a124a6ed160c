/*
 * Simulates playback by arithmetic: each Play appends a record with its start time, and whether a
 * voice plays and how far it has got are worked out from the clock when asked, so no update call
 * is needed. plays_ keeps records in start order and index_ maps a voice id to its position there.
 * Whatever moves or erases records must therefore bring index_ up to date.
 */
#include "platform/audio/NullAudioBackend.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace tv {

NullAudioBackend::NullAudioBackend(std::function<double()> now) : now_(std::move(now)) {}

double NullAudioBackend::Now() const {
    return now_ ? now_() : Time::Bound()->unscaledTime;
}

VoiceId NullAudioBackend::Play(const VoiceRequest& request) {
    if (!request.clip) {
        Log::Error("NullAudioBackend: play without a clip");
        return 0;
    }
    PlayRecord record;
    record.voice = next_++;
    record.clip = request.clip->name;
    record.length = request.clip->length;
    record.volume = std::clamp(request.volume, 0.0f, 1.0f);
    record.mute = request.mute;
    record.loop = request.loop;
    record.oneShot = request.oneShot;
    record.startedAt = Now();
    if (plays_.size() >= kMaxRecords) {
        // Must come before the new index is taken, because pruning can shorten plays_ and move
        // records.
        Prune();
    }
    index_[record.voice] = plays_.size();
    plays_.push_back(record);
    return record.voice;
}

NullAudioBackend::PlayRecord* NullAudioBackend::Live(VoiceId voice) {
    auto it = index_.find(voice);
    if (it == index_.end()) {
        return nullptr;
    }
    return &plays_[it->second];
}

// The pointer goes into plays_ and holds only until the next Play or Clear, which may move or
// erase records.
const NullAudioBackend::PlayRecord* NullAudioBackend::Find(VoiceId voice) const {
    auto it = index_.find(voice);
    return it == index_.end() ? nullptr : &plays_[it->second];
}

void NullAudioBackend::Stop(VoiceId voice) {
    // The IsPlaying check keeps a second Stop from overwriting the first stop time, and a late one
    // from marking a natural end as a stop.
    if (PlayRecord* p = Live(voice); p && IsPlaying(voice)) {
        p->stoppedAt = Now();
    }
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (PlayRecord* p = Live(voice)) {
        p->volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void NullAudioBackend::SetMute(VoiceId voice, bool mute) {
    if (PlayRecord* p = Live(voice)) {
        p->mute = mute;
    }
}

void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
    PlayRecord* p = Live(voice);
    // An ended voice is left alone, as turning loop on in its record would make it read as playing
    // again.
    if (!p || !IsPlaying(voice) || p->loop == loop) {
        return;
    }
    if (!loop && p->length > 0.0f) {
        // The current pass finishes; restart the record's clock at the start of that pass.
        const double elapsed = Now() - p->startedAt;
        // With a length of 2 and 7.5 seconds elapsed, floor(3.75) is 3, so the start moves on by 6
        // and the voice ends 0.5 seconds from now.
        p->startedAt += std::floor(elapsed / p->length) * p->length;
    }
    p->loop = loop;
}

bool NullAudioBackend::Sounding(const PlayRecord& p, double now) {
    if (p.stoppedAt >= 0.0) {
        return false;
    }
    if (p.loop) {
        // A looping clip of zero length counts as not playing, which also keeps Position from
        // taking fmod by 0.
        return p.length > 0.0f;
    }
    return now < p.startedAt + p.length;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    const PlayRecord* p = Find(voice);
    return p && Sounding(*p, Now());
}

float NullAudioBackend::Position(VoiceId voice) const {
    if (!IsPlaying(voice)) {
        return 0.0f;
    }
    const PlayRecord* p = Find(voice);
    const double elapsed = Now() - p->startedAt;
    return static_cast<float>(p->loop ? std::fmod(elapsed, static_cast<double>(p->length)) : elapsed);
}

int NullAudioBackend::PlayCount(std::string_view clip) const {
    return static_cast<int>(
        std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& p) { return p.clip == clip; }));
}

bool NullAudioBackend::IsClipPlaying(std::string_view clip) const {
    return std::any_of(plays_.begin(), plays_.end(),
                       [&](const PlayRecord& p) { return p.clip == clip && IsPlaying(p.voice); });
}

int NullAudioBackend::playingCount() const {
    return static_cast<int>(
        std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& p) { return IsPlaying(p.voice); }));
}

void NullAudioBackend::Prune() {
    // Forget the older half of the voices that have ended; playing ones are always kept.
    const size_t limit = plays_.size() / 2;
    const double now = Now();
    size_t scanned = 0;
    // Only the front half is examined: of 4096 records the first 2048, so an ended voice at index
    // 3000 stays.
    std::erase_if(plays_, [&](const PlayRecord& p) { return scanned++ < limit && !Sounding(p, now); });
    index_.clear();
    for (size_t i = 0; i < plays_.size(); ++i) {
        index_[plays_[i].voice] = i;
    }
}

// next_ is not reset, so an id a source still holds from before cannot match a new voice.
void NullAudioBackend::Clear() {
    plays_.clear();
    index_.clear();
}

} // namespace tv
