#include "platform/RulesDemo.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"

#include <string>

namespace crease {

namespace {

FoldLines2D Line(glm::vec2 a, glm::vec2 b, std::vector<int> show, std::vector<int> win)
{
    FoldLines2D line;
    line.line = Pair2D(a, b);
    line.conditionShowLineList = std::move(show);
    line.conditionWinLineList = std::move(win);
    return line;
}

std::string ListText(const std::vector<int>& list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(list[i]);
    }
    return list.empty() ? "none" : out;
}

// Hears the win the way the level controller does: on the event bus.
struct WinAnnouncer : LifetimeTracked {
    bool won = false;
    void OnWin(const EventParam&)
    {
        won = true;
        Log::Info("The level is won");
    }
};

void Tap(BaseLevel& level, glm::vec2 point)
{
    int picked = level.GetClosetLine(point);
    Log::Info(Format("Tap at ({0}, {1}) picks line {2}", point.x, point.y, picked));
    level.DoActionForLineIndex(picked);
    Log::Info("Folded: " + ListText(level.foldedlines) + "; drawn: " + ListText(level.GetDrawnLineList(level.foldedlines)));
}

} // namespace

int RunRulesDemo()
{
    Engine engine; // the world the event bus and the play state belong to
    // A 4 x 4 sheet centred on the origin. Line 0 folds first; line 1 must come after it;
    // line 2 is drawn once line 0 is folded and must come last.
    MeshFolder2D sheet;
    sheet.foldLines = {
        Line({-2, 1}, {2, 1}, {}, {}),
        Line({1, -2}, {1, 2}, {}, {0}),
        Line({2, -1}, {-2, -1}, {0}, {0, 1}),
    };
    BaseLevel level;
    level._meshFolder = &sheet;

    WinAnnouncer announcer;
    EventCallback onWin(&announcer, &WinAnnouncer::OnWin);
    EventDispatcher::Instance().RegisterListener(EventID::Win, onWin);

    Log::Info("A sheet with three fold lines, each with its conditions [show after] [right after]:");
    for (size_t i = 0; i < sheet.foldLines.size(); ++i)
        {
        const FoldLines2D& fold = sheet.foldLines[i];
        Log::Info(Format("  line {0}: {1} -> {2} {3}", i, fold.line.A->ToString(), fold.line.B->ToString(), fold.ToString()));
    }

    const glm::vec2 midpoint[] = {{0, 1}, {1, 0}, {0, -1}};
    Log::Info("Folding in a wrong order: 1, 0, 2");
    for (int line : {1, 0, 2})
        Tap(level, midpoint[line]);
    Log::Info("Folding in the right order: 0, 1, 2");
    for (int line : {0, 1, 2})
        Tap(level, midpoint[line]);

    EventDispatcher::Instance().RemoveListener(EventID::Win, onWin);
    return announcer.won ? 0 : 1;
}

} // namespace crease
