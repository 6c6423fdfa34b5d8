/*
 * Prepares an engine for the exhaustive search and hands over to SolveTemplate. A LevelSession
 * supplies the engine, its own copy of the level is removed, and the search works from the
 * template instead. The session stays in scope until SolveTemplate returns because it owns that
 * engine.
 */
#include "Solver.h"

#include "LevelSession.h"

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Resources.h"
#include "level/BaseLevel.h"
#include "level/LineRenderComponent.h"

namespace crease::levels {

bool Solve(const std::filesystem::path& assetsRoot, const std::string& name, SolveCounts& counts, std::string& error,
           long long tapBudget)
{
    counts = SolveCounts{};
    std::unique_ptr<LevelSession> session = LevelSession::Open(assetsRoot, name, error);
    if (!session)
        return false;
    Engine& engine = session->engine();
    GameObject* original = engine.resources().LoadTemplate("Levels/" + name);
    // The session's own copy would only be in the way of the solver's fresh ones.
    BaseLevel& opened = session->level();
    // The display gives its lines back to the pool while the level still exists, so this has to
    // come before DestroyImmediate.
    if (LineRenderComponent* display = opened.lineRenderComponent.Get())
        display->ReturnLineToPool();
    engine.DestroyImmediate(opened.gameObject());
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    return SolveTemplate(engine, original, "Levels/" + name + ".json", counts, error, tapBudget);
}

} // namespace crease::levels
