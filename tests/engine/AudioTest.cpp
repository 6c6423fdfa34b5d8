/*
 * Checks sound from file bytes to playback: WAVE and Ogg Vorbis data become clips, long clips are
 * decoded through streams as they are read, and audio sources start clips on a backend. The
 * decoding tests build or damage bytes in memory and compare samples or exact error texts, while
 * others load the sounds in the assets folder. The source tests swap in a silent backend whose
 * clock is a plain variable, so time moves only when a test assigns it. The current backend is
 * shared state, so the fixture puts the previous one back at the end. Log captures begin before
 * the steps whose warnings are counted.
 */
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace crease {
namespace {

// The closing zero of the text is left out, since the length comes from strlen.
std::vector<unsigned char> Bytes(const char* text) { return {text, text + std::strlen(text)}; }

// A minimal WAVE file with the given header values and raw data bytes.
std::vector<unsigned char> Wave(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                std::vector<unsigned char> data)
{
    // An empty clip's encoded header supplies a valid base, and the fields a test wants to vary
    // are then patched in place. The RIFF size at the front keeps the empty clip's value, so the
    // decoder has to accept a file longer than that size says.
    AudioClip shape;
    shape.channels = channels;
    shape.sampleRate = static_cast<int>(rate);
    std::vector<unsigned char> out = shape.EncodeWAV(); // header of an empty clip
    // WAVE fields are little-endian, low byte first: the format tag is at offset 20, the bits per
    // sample at 34 and the size of the data chunk at 40.
    out[20] = static_cast<unsigned char>(format);
    out[21] = static_cast<unsigned char>(format >> 8);
    out[34] = static_cast<unsigned char>(bits);
    // Only the low byte of the size is written and the upper three stay zero, so data may hold at
    // most 255 bytes.
    out[40] = static_cast<unsigned char>(data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(AudioClipWav, SixteenBitRoundTripKeepsEverySample)
{
    AudioClip clip;
    clip.sampleRate = 22050;
    clip.channels = 2;
    // Both ends of the 16-bit range are included, where a wrong conversion would clip or wrap. Six
    // samples in two channels make the three frames expected below.
    clip.samples = {0, 1, -1, 32767, -32768, 1234};
    std::string error;
    auto read = AudioClip::DecodeWAV(clip.EncodeWAV(), "Sounds/Test.wav", error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->samples, clip.samples);
    EXPECT_EQ(read->sampleRate, 22050);
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->frameCount(), 3u);
    EXPECT_DOUBLE_EQ(read->length(), 3.0 / 22050);
}

TEST(AudioClipWav, EightBitSamplesAreCentredAndWidened)
{
    std::string error;
    auto clip = AudioClip::DecodeWAV(Wave(1, 1, 8000, 8, {0, 128, 255, 64}), "b.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    // Eight-bit WAVE samples are unsigned with silence at 128, so each becomes (value - 128) *
    // 256: 0 gives -32768, 128 gives 0 and 64 gives -16384.
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{-32768, 0, 127 * 256, -64 * 256}));
}

TEST(AudioClipWav, ChunksBeforeTheDataAreSkipped)
{
    AudioClip clip;
    clip.samples = {5, -5};
    std::vector<unsigned char> bytes = clip.EncodeWAV();
    // A "LIST" chunk of odd length (padded) between fmt and data.
    const std::vector<unsigned char> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is where the fmt chunk ends: 12 bytes of RIFF header and 24 of fmt. The chunk
    // states 3 bytes but takes 4, because chunks are padded to an even length; a reader that
    // skipped just 3 would look for the next chunk one byte early.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    std::string error;
    auto read = AudioClip::DecodeWAV(bytes, "l.wav", error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->samples, clip.samples);
}

TEST(AudioClipWav, BadFilesNameTheFileAndTheFault)
{
    std::vector<unsigned char> truncated = Wave(1, 1, 8000, 16, {1, 2, 3, 4});
    // The header still promises 4 bytes of data, but 2 are left.
    truncated.resize(truncated.size() - 2);
    std::vector<unsigned char> noData = Wave(1, 1, 8000, 16, {});
    // Cutting at 36 keeps the RIFF header and the whole fmt chunk and drops the data chunk's own
    // header.
    noData.resize(36);
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        std::string error;
    } cases[] = {
        {"not RIFF", Bytes("OggS and more bytes"), "x.wav: not a WAVE file (no RIFF/WAVE header)"},
        {"float samples", Wave(3, 1, 8000, 32, {0, 0, 0, 0}), "x.wav: format 3 is not uncompressed PCM"},
        {"24 bits", Wave(1, 1, 8000, 24, {0, 0, 0}), "x.wav: 24-bit samples; only 8 and 16 bits are read"},
        {"six channels", Wave(1, 6, 8000, 16, {}), "x.wav: 6 channels; only mono and stereo are played"},
        {"rate 0", Wave(1, 1, 0, 16, {}), "x.wav: sample rate 0 is out of range"},
        {"truncated data", truncated, "x.wav: chunk \"data\" runs past the end of the file"},
        {"no data chunk", noData, "x.wav: no data chunk"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that no message is carried over from the case before.
        std::string error;
        EXPECT_EQ(AudioClip::DecodeWAV(c.bytes, "x.wav", error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(AudioClipWav, TheGameSoundsLoadThroughTheResources)
{
    // The loader has to know the clip type before the first Load.
    RegisterAudioTypes();
    Engine engine;
    engine.resources().SetRoot(std::filesystem::path(CREASE_SOURCE_DIR) / "assets");
    LogCapture log;
    for (const char* path :
         {"Sounds/Button", "Sounds/Fold", "Sounds/UnFold", "Sounds/Win", "Sounds/UnlockTheme", "Sounds/Fail"}) {
        auto clip = engine.resources().Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr) << path;
        // The name is the resources path without an extension, the same text the caller asked for.
        EXPECT_EQ(clip->name, path);
        EXPECT_FALSE(clip->streamed()) << path << ": a short effect is decoded once, when it loads";
        EXPECT_GT(clip->length(), 0.05) << path;
        EXPECT_LT(clip->length(), 10.0) << path;
    }
    auto music = engine.resources().Load<AudioClip>("Sounds/Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->streamed()) << "the music stays compressed until it plays";
    // A streamed clip knows its length although it holds no decoded samples.
    EXPECT_TRUE(music->samples.empty());
    EXPECT_GE(music->length(), 60.0) << "a real piece, not a short loop";
    EXPECT_EQ(engine.resources().Load<AudioClip>("Sounds/Fold"), engine.resources().Load<AudioClip>("Sounds/Fold"))
        << "read once and shared";
    // One capture spans all the loads, so a warning from any of these files fails here.
    EXPECT_TRUE(log.Texts().empty());
}

// ---- Ogg Vorbis: the shipped sounds' format -----------------------------------------------------

std::vector<unsigned char> ShippedFile(const char* name)
{
    // A file that cannot be opened gives an empty vector, so the tests that cut or overwrite the
    // bytes check the size first.
    std::ifstream in(std::filesystem::path(CREASE_SOURCE_DIR) / "assets" / "Sounds" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioClipVorbis, BadFilesNameTheFileAndTheFault)
{
    std::vector<unsigned char> headerOnly = ShippedFile("Win.ogg");
    // On a shorter file the resize below would add zeros instead of cutting.
    ASSERT_GT(headerOnly.size(), 200u);
    headerOnly.resize(200); // inside the setup header
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "x.ogg: not an Ogg Vorbis file"},
        {"a WAVE file", AudioClip{}.EncodeWAV(), "x.ogg: not an Ogg Vorbis file"},
        {"cut inside its headers", headerOnly, "x.ogg: its headers are damaged or cut short"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::DecodeVorbis(c.bytes, "x.ogg", error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// A damaged sound in the assets is a warning and silence: the game goes on, and the warning is not
// repeated each time the sound would play.
TEST(AudioClipVorbis, ADamagedSoundIsSilentAfterOneWarning)
{
    RegisterAudioTypes();
    // The damaged file goes into the build folder, so the shipped sounds stay as they are.
    const std::filesystem::path root = std::filesystem::path(CREASE_BINARY_DIR) / "audio-damaged-assets";
    std::filesystem::create_directories(root / "Sounds");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded. It starts with the Ogg page mark but has no usable page after it.
    std::ofstream(root / "Sounds" / "Fold.ogg", std::ios::binary) << "OggS, then nothing that decodes";
    Engine engine;
    engine.resources().SetRoot(root);
    LogCapture log;
    auto clip = engine.resources().Load<AudioClip>("Sounds/Fold");
    // Damage gives a clip of length 0, not null, so code that plays it needs no special case.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "Sounds/Fold");
    EXPECT_EQ(clip->length(), 0.0);
    EXPECT_EQ(engine.resources().Load<AudioClip>("Sounds/Fold"), clip);
    // Read after both loads: the second one got the kept clip and must not have warned again.
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                               {LogLevel::Warning, "Sounds/Fold.ogg: damaged Ogg Vorbis data (decoder error 31); it plays as silence"}}));
}

// Gathers up to the given number of frames and returns those that came, so the size of the result
// tells how far the stream got. It keeps one sample per frame, which fits mono streams only.
std::vector<std::int16_t> ReadStream(AudioStream& stream, std::size_t frames, bool loop)
{
    std::vector<std::int16_t> out(frames);
    // Odd piece sizes, as a backend's chunks fall anywhere in the file.
    std::size_t got = 0;
    while (got < frames) {
        const std::size_t n = stream.Read(out.data() + got, std::min<std::size_t>(frames - got, 3001), loop);
        // Zero frames mean that the stream has ended; without this exit a clip that stops early
        // would keep the loop running for good.
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
}

TEST(AudioClipVorbis, AStreamGivesTheDecodedSamplesAndLoopsWithoutASeam)
{
    const std::vector<unsigned char> bytes = ShippedFile("Win.ogg");
    std::string error;
    auto decoded = AudioClip::DecodeVorbis(bytes, "Sounds/Win.ogg", error);
    ASSERT_NE(decoded, nullptr) << error;
    // The extra argument of 0.0 makes this short clip a streamed one, while the call above,
    // without it, decodes the same bytes at once. The two can then be compared sample by sample.
    auto streamed = AudioClip::DecodeVorbis(bytes, "Sounds/Win.ogg", error, 0.0);
    ASSERT_NE(streamed, nullptr) << error;
    ASSERT_TRUE(streamed->streamed());
    EXPECT_EQ(streamed->frameCount(), decoded->frameCount());
    EXPECT_EQ(streamed->sampleRate, 22050);

    LogCapture log;
    AudioStream once(streamed);
    // Asks for 500 frames more than the clip has; equal vectors show that nothing was added after
    // the end.
    EXPECT_EQ(ReadStream(once, decoded->frameCount() + 500, false), decoded->samples);
    EXPECT_TRUE(once.ended());

    AudioStream looped(streamed);
    const std::size_t n = decoded->frameCount();
    // Pieces of 3001 frames need not end where the clip does, so a single read can run over the
    // join.
    const std::vector<std::int16_t> three = ReadStream(looped, 3 * n, true);
    ASSERT_EQ(three.size(), 3 * n);
    EXPECT_FALSE(looped.ended());
    // Round r must start exactly at frame r * n. A frame lost or added at a join would shift all
    // that follows and fail the next comparison.
    for (std::size_t round = 0; round < 3; ++round)
        EXPECT_TRUE(std::equal(decoded->samples.begin(), decoded->samples.end(), three.begin() + round * n))
            << "round " << round << " differs from the clip";
    EXPECT_TRUE(log.Texts().empty());
}

TEST(AudioClipVorbis, AStreamThatMeetsDamageEndsAfterOneWarning)
{
    std::vector<unsigned char> bytes = ShippedFile("Music.ogg");
    // Keeps the overwritten range inside the file and clear of its end: with 100001 bytes it would
    // run from 50000 to 70000 and leave the last 30001 untouched.
    ASSERT_GT(bytes.size(), 100000u);
    // Pages in the middle overwritten: their checksums fail, the decoder loses its place.
    std::fill(bytes.begin() + bytes.size() / 2, bytes.begin() + bytes.size() / 2 + 20000, 0x5a);
    std::string error;
    auto clip = AudioClip::DecodeVorbis(bytes, "Sounds/Music.ogg", error);
    ASSERT_NE(clip, nullptr) << error << ": the headers and the last page are intact";
    LogCapture log;
    AudioStream stream(clip);
    const std::vector<std::int16_t> played = ReadStream(stream, 3 * clip->frameCount(), true);
    // Three rounds were asked for with looping on, yet less than one came: damage ends the stream
    // and does not send it back to the start. The lower bound shows that the sound ahead of the
    // damage was still played.
    EXPECT_LT(played.size(), clip->frameCount());
    EXPECT_GT(played.size(), clip->frameCount() / 3);
    EXPECT_TRUE(stream.ended());
    // An ended stream must return before it touches the buffer, which is null here.
    EXPECT_EQ(stream.Read(nullptr, 100, true), 0u);
    ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    // Finding the text at position 0 means the warning starts with it; the rest of the line is
    // left open.
    EXPECT_EQ(log.Texts(LogLevel::Warning)[0].rfind("Sounds/Music.ogg: damaged Ogg Vorbis data after ", 0), 0u)
        << log.Texts(LogLevel::Warning)[0];
}

// ---- sources against the silent backend ------------------------------------------------------

struct Sources : ::testing::Test {
    Sources()
    {
        // SetCurrent hands back the backend it replaces, which the destructor needs to restore it.
        previous = AudioBackend::SetCurrent(backend);
        effect->name = "Effect";
        // At 100 samples a second the lengths are easy to follow: 50 samples last 0.5 seconds and
        // the music's 100 last 1 second.
        effect->sampleRate = 100;
        effect->samples.assign(50, 0); // half a second
        music->name = "Music";
        music->sampleRate = 100;
        music->samples.assign(100, 0);
    }
    ~Sources() override { AudioBackend::SetCurrent(previous); }

    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool enabled = true)
    {
        GameObject* o = engine.CreateGameObject("Audio");
        // The object stays inactive until the clip and the enabled state are set, so the source
        // does not come alive half set up. The engine owns the object and the returned pointer is
        // only borrowed.
        o->SetActive(false);
        AudioSource* s = o->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->SetEnabled(enabled);
        o->SetActive(true);
        return s;
    }

    double now = 0.0;
    // The clock reads the fixture's own variable through this, so a test moves the time by
    // assigning it.
    std::shared_ptr<SilentAudioBackend> backend = std::make_shared<SilentAudioBackend>([this] { return now; });
    std::shared_ptr<AudioBackend> previous;
    std::shared_ptr<AudioClip> effect = std::make_shared<AudioClip>();
    std::shared_ptr<AudioClip> music = std::make_shared<AudioClip>();
    // Declared last and so destroyed first, while the clips and the backend its sources use still
    // exist.
    Engine engine;
};

TEST_F(Sources, AClipPlayedOnceEndsAfterItsLengthALoopDoesNot)
{
    AudioSource* once = Source(effect);
    AudioSource* looping = Source(music);
    looping->loop = true;
    once->Play();
    looping->Play();
    EXPECT_TRUE(once->isPlaying());
    now = 0.49;
    EXPECT_TRUE(once->isPlaying());
    // 50 samples at 100 a second end at exactly 0.5, and that moment already counts as over.
    now = 0.5;
    EXPECT_FALSE(once->isPlaying());
    now = 100.0;
    EXPECT_TRUE(looping->isPlaying());
    looping->Stop();
    EXPECT_FALSE(looping->isPlaying());
    // The history lists starts, with the loop flag and the volume, and keeps them after the sounds
    // have ended.
    EXPECT_EQ(backend->History(), (std::vector<SilentAudioBackend::Played>{{"Effect", false, 1.0f}, {"Music", true, 1.0f}}));
}

TEST_F(Sources, PlayingAgainCutsOffTheSoundBefore)
{
    AudioSource* source = Source(effect);
    source->Play();
    now = 0.1;
    source->clip = music;
    source->Play();
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Music"}));
    // The effect would have been over at 0.5 at the earliest start, while the music started at 0.1
    // and lasts until 1.1, so only the second clip can still be playing.
    now = 0.55;
    EXPECT_TRUE(source->isPlaying()) << "the second clip counts from its own start";
}

TEST_F(Sources, OnlyAnEnabledSourcePlaysAndDisablingSilencesAtOnce)
{
    AudioSource* off = Source(effect, false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    EXPECT_TRUE(backend->History().empty());

    AudioSource* on = Source(music);
    on->loop = true;
    on->Play();
    on->SetEnabled(false);
    EXPECT_TRUE(backend->Playing().empty());
    on->SetEnabled(true);
    EXPECT_TRUE(backend->Playing().empty()) << "without playOnAwake, enabling does not start it";
    on->gameObject()->SetActive(false);
    on->Play();
    // The one entry is the Play made while the source was enabled and its object active.
    EXPECT_EQ(backend->History().size(), 1u) << "an inactive object's source plays nothing";
}

TEST_F(Sources, PlayOnAwakeStartsEachTimeTheSourceIsEnabled)
{
    GameObject* o = engine.CreateGameObject("Music");
    // playOnAwake acts at activation, so it has to be set, together with the clip, while the
    // object is still inactive.
    o->SetActive(false);
    AudioSource* source = o->AddComponent<AudioSource>();
    source->clip = music;
    source->loop = true;
    source->playOnAwake = true;
    o->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Music"}));
    // One start came from activating the object and one from enabling the source again. Just one
    // of them is playing, because disabling stopped the first.
    EXPECT_EQ(backend->History().size(), 2u);
}

TEST(AudioBackendSeam, NoSoundDeviceMeansSilenceWithOneWarning)
{
    LogCapture log;
    // The opener reports failure by returning null and leaves the reason in the string, which then
    // appears inside the warning.
    auto backend = AudioBackend::OpenOrSilent([](std::string& reason) -> std::shared_ptr<AudioBackend> {
        reason = "the device list is empty";
        return nullptr;
    });
    ASSERT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(10, 0);
    // Two plays follow the failed opening, to show that the warning belongs to the opening and not
    // to each sound.
    backend->Play(clip, false, 1.0f);
    backend->Play(clip, true, 1.0f);
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                               {LogLevel::Warning, "no sound device (the device list is empty): the game plays without sound"}}));

    log.Clear();
    auto device = std::make_shared<SilentAudioBackend>();
    // Comparing pointers shows that a device that opens is handed on as it is, with nothing
    // wrapped around it.
    EXPECT_EQ(AudioBackend::OpenOrSilent([device](std::string&) { return device; }), device);
    EXPECT_TRUE(log.Lines().empty()) << "a device that opens says nothing";
}

} // namespace
} // namespace crease
