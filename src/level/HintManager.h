#pragma once

#include "level/HintSolver.h"
#include "level/LevelEngine.h"

#include <glm/vec3.hpp>

#include <vector>

namespace crease {

class BaseLevel;
class LevelController;
class Text;

// The hint button of the gameplay screen. A hint lights the next step of a winning order on
// the sheet (HintSolver): the line to fold, or the fold to undo first, pulsing until that line
// is tapped or the level ends. A hint comes from the free stock (HintStock) while it lasts, else
// for a rewarded video; each one given is logged as the analytics event "hint".
class HintManager : public Component, public StateReporter {
public:
    static constexpr float PULSE_SECONDS = 0.9f;
    static constexpr float MIN_WIDTH = 0.05f;
    static constexpr float MAX_WIDTH = 0.13f;
    // Nearer the viewer than the dashed lines, so the pulse covers them.
    static constexpr float LIFT = 0.004f;

    Handle<LevelController> levelController;
    // The pulsing line; inactive while no hint is shown.
    Handle<LineRenderer> hintLine;
    // The free hints left, on a badge; the video mark takes its place when there are none.
    Handle<Text> stockText;
    Handle<GameObject> stockBadge;
    Handle<GameObject> videoIcon;
    // Says what to do with the lit line; inactive while no hint is shown.
    Handle<Text> caption;
    glm::vec4 foldColor{0.94f, 0.64f, 0.24f, 1.0f};
    glm::vec4 unfoldColor{0.9f, 0.36f, 0.3f, 1.0f};

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "HintManager", with its operation "OnClickHint".
    static void Register();

    // Bound to the hint button. Does nothing while a hint is lit, during a win, or when the sheet
    // has no hint to give.
    void OnClickHint();
    // Lights the hint for the sheet as it is now; false when there is none.
    bool ShowHint();
    void ClearHint();
    const Hint& current() const { return hint; }
    // Updates the badge: the stock, or the video mark when it is empty.
    void RefreshStock();

    void ReportState(nlohmann::json& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    BaseLevel* Level() const;
    // Where the lit line is drawn now, or nothing while its sheet moves.
    bool PlaceLine(BaseLevel& level, std::vector<glm::vec3>& points);
    // The stretch of a folded line along the sheet's folded edge.
    bool FindFoldedEdge(const BaseLevel& level, std::vector<glm::vec3>& points) const;

    Hint hint;
    Handle<BaseLevel> hintLevel;
    float pulse = 0.0f;
    // A folded line's stretch is looked for again only when the folds change.
    std::vector<int> edgeFolds;
    std::vector<glm::vec3> edge;
    bool edgeFound = false;
};

} // namespace crease
