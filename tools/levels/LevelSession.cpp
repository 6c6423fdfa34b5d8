#include "LevelSession.h"

#include <algorithm>
#include <system_error>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/GameTypes.h"

namespace crease::levels {

// What the session replaced in the process, given back when it ends. The configuration asset
// and the line pool are cached process-wide by the game; a cache filled from another session's
// engine (or assets root) must not leak into this one.
struct LevelSession::Saved {
    Log::Sink sink;
    std::shared_ptr<KeyValueStore> store;
};

std::unique_ptr<LevelSession> LevelSession::Open(const std::filesystem::path& assetsRoot, const std::string& name,
                                                 std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(assetsRoot, ec)) {
        error = assetsRoot.string() + ": no such assets folder";
        return nullptr;
    }
    RegisterGameTypes();
    std::unique_ptr<LevelSession> session(new LevelSession());
    session->levelName = name;
    session->saved = std::make_unique<Saved>();
    LevelSession* self = session.get();
    session->saved->sink = Log::SetSink([self](LogLevel level, LogId id, std::string_view text) {
        if (level == LogLevel::Error)
            ++self->errors;
        const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
        self->lines.push_back(prefix + std::string(text));
        self->ids.push_back(id);
    });
    // A fresh store: no saved settings of an earlier session (or of the player) change the play.
    session->saved->store = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
    // The session's engine starts with no configuration, line pool or sound player of its own.

    session->ownEngine = std::make_unique<Engine>();
    Engine& engine = *session->ownEngine;
    engine.MakeCurrent();
    FrameSystems::Of(engine);
    engine.resources().SetRoot(assetsRoot);
    engine.NewScene("LevelSession");
    // The gameplay scene's line pool, which the level's fold-line display draws from.
    engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();

    const std::string path = "Levels/" + name;
    std::string why;
    GameObject* original = engine.resources().TryLoadTemplate(path, why);
    if (original == nullptr) {
        error = why.empty() ? path + ": cannot be read" : why;
        return nullptr;
    }
    GameObject* copy = Instantiate(original);
    BaseLevel* level = copy != nullptr ? copy->GetComponent<BaseLevel>() : nullptr;
    if (level == nullptr) {
        error = path + ": the template's root has no BaseLevel";
        return nullptr;
    }
    session->playing = level;
    level->GenerateLevelInPlaying();
    // The controller generates the level in its Start; the level's own components start in
    // the frame that follows.
    session->Frames(1);
    return session;
}

LevelSession::~LevelSession()
{
    if (ownEngine)
        ownEngine->MakeCurrent();
    playing = nullptr;
    ownEngine.reset();
    if (saved) {
        KeyValueStore::SetCurrent(saved->store);
        Log::SetSink(std::move(saved->sink));
    }
}

BaseLevel& LevelSession::level()
{
    return *playing;
}

GameObject& LevelSession::root()
{
    return *playing->gameObject();
}

Engine& LevelSession::engine()
{
    return *ownEngine;
}

void LevelSession::Frames(int count)
{
    ownEngine->MakeCurrent();
    FrameSystems& frame = FrameSystems::Of(*ownEngine);
    for (int i = 0; i < count; ++i)
        frame.RunFrame(static_cast<float>(Time::FIXED_STEP));
}

void LevelSession::Tap(int foldlineIndex)
{
    ownEngine->MakeCurrent();
    playing->DoActionForLineIndex(foldlineIndex);
    // A fold's completion may start the full unfold of a failed level: wait for the chain.
    for (int frames = 0; playing->isPlaying && frames < MAX_TURN_FRAMES; ++frames)
        Frames(1);
}

bool LevelSession::TapAt(glm::vec2 worldPoint)
{
    ownEngine->MakeCurrent();
    const int line = playing->GetClosetLine(worldPoint);
    Tap(line);
    return line != -1;
}

bool LevelSession::won() const
{
    return Count(LogId::Win) > 0;
}

int LevelSession::Count(LogId id) const
{
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

} // namespace crease::levels
