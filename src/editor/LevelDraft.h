#pragma once

#include "authoring/LevelSource.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <vector>

namespace crease::editor {

// A level as the editor's player draws it: the sheet's corners on the half-unit grid, the fold
// lines with what each waits for, the picture. It becomes a level source (docs/formats.md), so
// the level is built, checked and shared exactly as a shipped one.
class LevelDraft {
public:
    // The grid the sheet is drawn on: half units, as wide and as high as the play area holds.
    static constexpr double STEP = 0.5;
    static constexpr double MIN_X = -2.0, MAX_X = 2.0, MIN_Y = -2.5, MAX_Y = 3.0;
    // How far past the sheet a new line's ends are put (a source wants both ends off the paper).
    static constexpr double LINE_MARGIN = 1.0;

    enum class Tool { Sheet, Lines };

    struct Line {
        glm::dvec2 A{0.0}, B{0.0};
        std::vector<int> show, win;
    };

    std::vector<glm::dvec2> outline;
    bool closed = false;
    std::vector<Line> lines;
    // A flat pattern fits any folded shape, so a new level can be won before a picture is chosen.
    std::string picture = "pattern:stripes:#e07a5f:#f2cc8f";
    std::string title; // the source's "name", kept when a source is edited
    glm::vec4 backColor{0.98f, 0.85f, 0.72f, 1.0f};
    std::optional<glm::vec4> frontColor;
    bool ignoreSliceValue = false;
    // The first tap of a line being drawn.
    std::optional<glm::dvec2> lineStart;
    // The line whose lists the player is choosing, -1 for none.
    int selected = -1;

    Tool tool() const { return closed ? Tool::Lines : Tool::Sheet; }

    // The grid point nearest `p`, or none when `p` is more than half a step off the grid.
    static std::optional<glm::dvec2> Snap(glm::dvec2 p);

    // A tap on grid point `p`: while the sheet is open, a corner (the first corner again closes
    // it); once closed, an end of a line (the second end adds it, the paper left of first to
    // second tap turning). False, changing nothing, when the tap cannot be taken (a corner
    // twice, a line of no length, a line that misses the sheet).
    bool Tap(glm::dvec2 p);
    // Closes the sheet; false with fewer than three corners.
    bool Close();
    // Takes back the last change of any kind; false when there is none.
    bool Undo();
    bool CanUndo() const { return !history.empty(); }

    // Adds or removes `other` from line `line`'s show or win list; false for a line of no index
    // or the line itself.
    bool ToggleShow(int line, int other);
    bool ToggleWin(int line, int other);
    // The line turned the other way round: its other side folds.
    bool Flip(int line);
    bool Remove(int line);
    void SetPicture(const std::string& path);
    void Clear();

    // The level source's text, compact enough for a level code.
    std::string SourceText() const;
    // The draft of a parsed source (its outline already clockwise), to edit a level further.
    static LevelDraft FromSource(const levels::LevelSource& source);

private:
    void Remember();
    std::vector<LevelDraft> history;
};

// A line's two ends moved out along it until both lie `margin` beyond the sheet's bounding box,
// from grid point to grid point along it, so the ends stay on the grid.
std::pair<glm::dvec2, glm::dvec2> ExtendPastSheet(const std::vector<glm::dvec2>& outline, glm::dvec2 a, glm::dvec2 b,
                                                  double margin);

} // namespace crease::editor
