/*
 * Runs the sound player against a silent backend that records what would be heard. The fixture
 * swaps in its own store, backend and clock, then Spawn builds a player whose two sources follow
 * the stored switches. Requests arrive either straight at the player or through PlaySound and
 * PlayConfiguredSound, which use the clips of the configuration, and the tests read the outcome
 * from the backend's lists and the log. Store, backend, dispatcher and configuration are shared
 * beyond one test, so the fixture resets them around each.
 */
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "infra/PlayerSwitches.h"
#include "infra/PlaySound.h"
#include "infra/SoundManager.h"
#include "infra/VibrationManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace crease {
namespace {

std::shared_ptr<AudioClip> Clip(const char* name, double seconds)
{
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 100;
    // One hundred samples a second keeps clips small: 8 s is 800 zero samples.
    clip->samples.assign(static_cast<std::size_t>(seconds * 100), 0);
    return clip;
}

// A gameplay-scene sound player: music authored to loop and start when enabled, effects plain.
struct SoundPlayer : ::testing::Test {
    SoundPlayer()
    {
        // SetCurrent hands back what was in place, which the destructor needs to put it back. The
        // members are ready by now, so backend can already be used.
        previousStore = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        previousBackend = AudioBackend::SetCurrent(backend);
        EventDispatcher::Instance().ClearAllListener();
        RegisterAudioTypes();
        DataManager::cachedInstance = nullptr;
        engine.resources().SetRoot(std::filesystem::path(CREASE_SOURCE_DIR) / "assets");
    }
    // The body runs before the members go, so the engine and its objects are still alive while the
    // listeners are cleared and the old backend and store return.
    ~SoundPlayer() override
    {
        DataManager::cachedInstance = nullptr;
        EventDispatcher::Instance().ClearAllListener();
        AudioBackend::SetCurrent(previousBackend);
        KeyValueStore::SetCurrent(previousStore);
    }

    SoundManager* Spawn(const char* name = "SoundManager")
    {
        GameObject* root = engine.CreateGameObject(name);
        // Held inactive until both sources are assigned, so that the player does not wake without
        // them and the music does not start before its switch is looked at.
        root->SetActive(false);
        AudioSource* music = engine.CreateGameObject("Music", root->transform())->AddComponent<AudioSource>();
        music->clip = theme;
        music->loop = true;
        music->playOnAwake = true;
        AudioSource* effects = engine.CreateGameObject("Sound", root->transform())->AddComponent<AudioSource>();
        SoundManager* player = root->AddComponent<SoundManager>();
        player->musicSource = music;
        player->soundSource = effects;
        root->SetActive(true);
        return player;
    }

    // Call it before Spawn to set how a player starts; one that already exists is told by a
    // separate event.
    void Switches(int music, int sound)
    {
        PlayerSwitches::music(music);
        PlayerSwitches::sound(sound);
    }

    Engine engine;
    LogCapture log;
    // Returns now as it is at the call, so a test moves time by assigning to it.
    std::shared_ptr<SilentAudioBackend> backend = std::make_shared<SilentAudioBackend>([this] { return now; });
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<AudioBackend> previousBackend;
    std::shared_ptr<AudioClip> theme = Clip("Theme", 8.0);
    std::shared_ptr<AudioClip> fold = Clip("Fold", 0.3);
    std::shared_ptr<AudioClip> win = Clip("Win", 0.8);
    double now = 0.0;
};

TEST_F(SoundPlayer, EachSourceIsOnExactlyWhileItsSwitchIsOne)
{
    const struct {
        int music, sound;
        bool musicOn, soundOn;
    } cases[] = {
        {1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false},
        {2, 2, false, false}, // only exactly 1 is on
    };
    for (const auto& c : cases) {
        Switches(c.music, c.sound);
        SoundManager* player = Spawn();
        EXPECT_EQ(player->musicSource->enabled(), c.musicOn) << c.music;
        EXPECT_EQ(player->soundSource->enabled(), c.soundOn) << c.sound;
        EXPECT_EQ(player->musicSource->isPlaying(), c.musicOn) << "music plays as authored when on";
        // Without this the next round's player would count as a second one and be destroyed.
        DestroyImmediate(player->gameObject());
    }
}

TEST_F(SoundPlayer, SettingsEventsSwitchTheSourcesAtOnce)
{
    Switches(1, 1);
    SoundManager* player = Spawn();
    player->PlaySound(fold);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Theme", "Fold"}));

    // The event carries no value, so the switch must be stored before it is posted.
    PlayerSwitches::music(0);
    EventDispatcher::Instance().PostEvent(EventID::OnMusicVolumnChange);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Fold"})) << "music silenced at once";
    PlayerSwitches::sound(0);
    EventDispatcher::Instance().PostEvent(EventID::OnSoundVolumnChange);
    EXPECT_TRUE(backend->Playing().empty()) << "the effect too";

    // Asked for while off and dropped for good: the list after switching on again holds only the
    // theme.
    player->PlaySound(win);
    EXPECT_TRUE(backend->Playing().empty()) << "effects switched off are not heard";

    PlayerSwitches::music(1);
    PlayerSwitches::sound(1);
    EventDispatcher::Instance().PostEvent(EventID::OnMusicVolumnChange);
    EventDispatcher::Instance().PostEvent(EventID::OnSoundVolumnChange);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Theme"})) << "music starts again; no effect is replayed";
    player->PlaySound(win);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Theme", "Win"}));
}

// A level change unloads what nothing holds; an effect played before must not be read and
// decoded again at its next play.
TEST_F(SoundPlayer, AnEffectPlayedOnceStaysLoaded)
{
    Switches(1, 1);
    SoundManager* player = Spawn();
    std::shared_ptr<AudioClip> fromFile = engine.resources().Load<AudioClip>("Sounds/Fold");
    ASSERT_NE(fromFile, nullptr);
    // Kept for comparing addresses only. The shared pointer itself is moved into the player, so
    // the test does not keep the clip loaded.
    const AudioClip* loaded = fromFile.get();
    player->PlaySound(std::move(fromFile));
    player->PlaySound(win); // the effects source lets go of the fold
    engine.resources().UnloadUnusedAssets();
    EXPECT_EQ(engine.resources().Load<AudioClip>("Sounds/Fold").get(), loaded);
}

TEST_F(SoundPlayer, ANewEffectCutsOffTheOneStillPlaying)
{
    Switches(0, 1);
    SoundManager* player = Spawn();
    player->PlaySound(win);
    // Win lasts 0.8 s, so it would still be playing at 0.1 s if nothing cut it off.
    now = 0.1;
    player->PlaySound(fold);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Fold"}));
    EXPECT_EQ(player->soundSource->clip, fold);
}

TEST_F(SoundPlayer, TheFirstPlayerStaysASecondGoesAndListenersLeaveWithTheFirst)
{
    Switches(1, 1);
    SoundManager* first = Spawn("First");
    // A handle, because the object is gone after the Update and a plain pointer could not tell.
    Handle<GameObject> second = Spawn("Second")->gameObject();
    EXPECT_EQ(SoundManager::instance.Get(), first);
    engine.Update(1.0f / 60.0f);
    EXPECT_FALSE(second) << "destroyed as soon as it was made";
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::OnMusicVolumnChange), 1);

    DestroyImmediate(first->gameObject());
    EXPECT_FALSE(SoundManager::instance);
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::OnMusicVolumnChange), 0);
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::OnSoundVolumnChange), 0);
    SoundManager* next = Spawn("Next");
    EXPECT_EQ(SoundManager::instance.Get(), next) << "a player made after the first is gone takes its place";
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(SoundPlayer, PlayByIndexUsesTheConfiguredClip)
{
    Switches(0, 1);
    Spawn();
    PlaySound* button = engine.CreateGameObject("Button")->AddComponent<PlaySound>();
    button->Play(static_cast<int>(SoundType::UnFold));
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Sounds/UnFold"}));
    button->Play(42);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"PlaySound: the configuration has no clip for sound 42"}));
    // The history keeps its one entry from the good index, so 42 started nothing.
    EXPECT_EQ(backend->History().size(), 1u);
}

// The level, the win and the unlock panel play their sounds the way the buttons do: a sound
// without a clip is one warning naming the caller, the others still play.
TEST_F(SoundPlayer, EveryCallerTreatsAMissingClipAlike)
{
    Switches(0, 1);
    Spawn();
    // Changes the cached configuration, which the fixture drops afterwards so the next test does
    // not go on with the gap.
    DataManager::Instance()->soundDict.erase(SoundType::Win);
    for (const char* caller : {"BaseLevel", "ThemeUnlockManager", "PlaySound"}) {
        log.Clear();
        PlayConfiguredSound(SoundType::Win, caller);
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{std::string(caller) + ": the configuration has no clip for sound 3"}));
        PlayConfiguredSound(SoundType::UnlockTheme, caller);
    }
    // Three callers with one UnlockTheme each; the three requests for Win add nothing.
    EXPECT_EQ(backend->History().size(), 3u);
}

// No Spawn here: a button without a sound player stays quiet, with neither a sound nor a warning.
TEST_F(SoundPlayer, PlayByIndexWithoutAPlayerDoesNothing)
{
    PlaySound* button = engine.CreateGameObject("Button")->AddComponent<PlaySound>();
    button->Play(0);
    EXPECT_TRUE(backend->History().empty());
    EXPECT_TRUE(log.Texts().empty());
}

} // namespace
} // namespace crease
