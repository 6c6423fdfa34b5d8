/*
 * Plays clips as OpenAL sources, each known to callers by a voice number. An ordinary clip shares
 * one buffer among its voices, while a streamed one decodes into a small set owned by its voice,
 * which Update must be called regularly to refill. A voice holds its clip by shared pointer and
 * the buffer table holds it weakly, so a shared buffer outlasts the voices that use it. Ended
 * voices and the buffers of dead clips are collected at the next Play.
 */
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
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so voices
    // go first. The context must then be released as current before it is destroyed, and destroyed
    // before its device is closed.
    for (auto& [id, v] : voices) Release(v);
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
    // 0 means the clip cannot be played: the formats used below cover one or two channels, and
    // there must be samples and a positive rate.
    if (clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0 || clip->samples.empty()) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    // OpenAL keeps the first error until it is read, so this one check covers both calls above.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers[clip.get()] = {clip, buffer};
    return buffer;
}

void OpenALAudio::Release(VoiceState& v)
{
    alSourceStop(v.source);
    // Detaches every queued buffer, so a streamed voice's own can be deleted.
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    if (!v.owned.empty()) alDeleteBuffers(static_cast<ALsizei>(v.owned.size()), v.owned.data());
}

bool OpenALAudio::Finished(const VoiceState& v) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    // A stream that ran dry because a frame came late is not finished.
    return !v.stream || v.stream->ended();
}

void OpenALAudio::Reap()
{
    for (auto it = voices.begin(); it != voices.end();) {
        if (Finished(it->second)) {
            Release(it->second);
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the voices, because erasing one may drop the last reference to its clip, whose
    // buffer can then go in the same pass.
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
}

bool OpenALAudio::Feed(VoiceState& v, unsigned buffer)
{
    const AudioClip& clip = v.stream->clip();
    std::vector<std::int16_t> pcm(STREAM_CHUNK_FRAMES * static_cast<std::size_t>(clip.channels));
    const std::size_t frames = v.stream->Read(pcm.data(), STREAM_CHUNK_FRAMES, v.loop);
    // Nothing was queued, so the buffer still belongs in the caller's spare list; callers pop it
    // only after true.
    if (frames == 0) return false;
    // The size follows the frames actually read, so a short last chunk carries no padding: 1000
    // stereo frames are 1000 * 2 * 2 = 4000 bytes.
    alBufferData(buffer, clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(frames * clip.channels * sizeof(std::int16_t)), clip.sampleRate);
    alSourceQueueBuffers(v.source, 1, &buffer);
    return true;
}

AudioBackend::Voice OpenALAudio::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume)
{
    if (!clip) return 0;
    Reap();
    VoiceState v;
    if (clip->streamed()) {
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) return 0;
        v.stream = std::make_unique<AudioStream>(clip);
        v.loop = loop;
        v.owned.resize(STREAM_BUFFERS);
        alGenBuffers(STREAM_BUFFERS, v.owned.data());
        v.spare = v.owned;
        // Two chunks to start with; Update queues the rest, one a frame.
        for (int i = 0; i < 2 && !v.spare.empty() && Feed(v, v.spare.back()); ++i) v.spare.pop_back();
        // All the buffers are still spare, so the stream gave no sound at all and the voice is
        // given up.
        if (v.spare.size() == static_cast<std::size_t>(STREAM_BUFFERS)) {
            Release(v);
            return 0;
        }
    } else {
        const ALuint buffer = BufferFor(clip);
        if (buffer == 0) return 0;
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    alSourcef(v.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(v.source);
    v.clip = std::move(clip);
    // Numbers start at 1, which leaves 0 free to mean that nothing was played.
    const Voice id = nextVoice++;
    voices[id] = std::move(v);
    return id;
}

void OpenALAudio::Update()
{
    for (auto& [id, v] : voices) {
        if (!v.stream) continue;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        // At most one buffer is taken back and one refilled per call, which bounds the decoding in
        // a frame. If three have been played, the other two wait for later calls.
        if (processed > 0) {
            ALuint done = 0;
            alSourceUnqueueBuffers(v.source, 1, &done);
            v.spare.push_back(done);
        }
        if (!v.spare.empty() && !v.stream->ended() && Feed(v, v.spare.back())) v.spare.pop_back();
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        // Ran dry after a long frame: it goes on from where it stopped.
        if (state == AL_STOPPED && queued > 0 && !v.stream->ended()) alSourcePlay(v.source);
    }
}

void OpenALAudio::Stop(Voice voice)
{
    auto it = voices.find(voice);
    // A voice that has ended may already have been collected, so an unknown number is ignored.
    if (it == voices.end()) return;
    Release(it->second);
    voices.erase(it);
}

bool OpenALAudio::IsPlaying(Voice voice) const
{
    auto it = voices.find(voice);
    return it != voices.end() && !Finished(it->second);
}

void OpenALAudio::SetVolume(Voice voice, float volume)
{
    auto it = voices.find(voice);
    if (it != voices.end()) alSourcef(it->second.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

} // namespace crease
