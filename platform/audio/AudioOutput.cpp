/*
 * Holds the process's one backend in a function-local static, so it exists from first use and is
 * never null: giving SetBackend a null pointer installs a fresh NullAudioBackend.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"

namespace tv {
namespace {

std::shared_ptr<AudioBackend>& Current() {
    static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
    return backend;
}

} // namespace

AudioBackend& AudioOutput::backend() {
    return *Current();
}

std::shared_ptr<AudioBackend> AudioOutput::backendShared() {
    return Current();
}

void AudioOutput::SetBackend(std::shared_ptr<AudioBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

} // namespace tv
