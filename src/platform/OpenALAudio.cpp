#include "platform/OpenALAudio.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/AudioClip.h"

namespace crease {

std::shared_ptr<AudioBackend> OpenALAudio::Open(std::string& reason)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        reason = "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        reason = "the sound device gave no context";
        return nullptr;
    }
    return std::shared_ptr<AudioBackend>(new OpenALAudio(device, context));
}

OpenALAudio::OpenALAudio(ALCdevice* d, ALCcontext* c) : device(d), context(c) {}

OpenALAudio::~OpenALAudio()
{
    for (auto& [id, v] : voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

unsigned OpenALAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip)
{
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
        if (it->second.clip.lock() == clip) return it->second.buffer;
        // A dead clip's address came back for another one.
        alDeleteBuffers(1, &it->second.buffer);
        buffers.erase(it);
    }
    if (clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0 || clip->samples.empty()) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers[clip.get()] = {clip, buffer};
    return buffer;
}

void OpenALAudio::Reap()
{
    for (auto it = voices.begin(); it != voices.end();) {
        ALint state = AL_STOPPED;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            alDeleteSources(1, &it->second.source);
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
}

AudioBackend::Voice OpenALAudio::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume)
{
    if (!clip) return 0;
    Reap();
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(source);
    const Voice id = nextVoice++;
    voices[id] = {source, std::move(clip)};
    return id;
}

void OpenALAudio::Stop(Voice voice)
{
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    voices.erase(it);
}

bool OpenALAudio::IsPlaying(Voice voice) const
{
    auto it = voices.find(voice);
    if (it == voices.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_INITIAL;
}

void OpenALAudio::SetVolume(Voice voice, float volume)
{
    auto it = voices.find(voice);
    if (it != voices.end()) alSourcef(it->second.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

} // namespace crease
