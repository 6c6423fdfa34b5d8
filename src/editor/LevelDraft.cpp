/*
 * Builds a level from taps: first the corners of a sheet, then, once it is closed, fold lines
 * whose show and win lists name other lines by index. An edit that can be refused checks its input
 * first and then calls Remember, which stores a copy of the whole draft before anything changes,
 * so a refusal leaves no undo step. Undo puts the newest copy back. SourceText writes the draft as
 * JSON, and FromSource starts a draft from a parsed source with an empty history.
 */
#include "editor/LevelDraft.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <numeric>

namespace crease::editor {

namespace {

constexpr std::size_t MAX_UNDO = 200;

bool Same(glm::dvec2 a, glm::dvec2 b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }

template <typename T>
std::string Number(T v)
{
    if (v == 0)
        v = 0; // no "-0"
    char buffer[32];
    // Writes the shortest digits that read back as the same value of type T, whatever the locale.
    // Keeping T a float matters for colours: 0.98f gives "0.98", but widened to double it would
    // give "0.9800000190734863".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

std::string Point(glm::dvec2 p) { return "[" + Number(p.x) + ", " + Number(p.y) + "]"; }

std::string List(const std::vector<int>& list)
{
    std::string s = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        s += (i ? ", " : "") + std::to_string(list[i]);
    return s + "]";
}

std::string Colour(glm::vec4 c)
{
    return "[" + Number(c.r) + ", " + Number(c.g) + ", " + Number(c.b) + ", " + Number(c.a) + "]";
}

// A JSON string: a name is the player's text.
std::string Quoted(const std::string& text)
{
    std::string s = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            s += '\\', s += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            s += buffer;
        } else
            s += c;
    }
    return s + "\"";
}

// Sorting after an addition keeps the list the same whatever order the lines were picked in: 2
// toggled into [0, 3] gives [0, 2, 3], and toggled again gives [0, 3].
bool Toggle(std::vector<int>& list, int value)
{
    const auto at = std::find(list.begin(), list.end(), value);
    if (at != list.end())
        list.erase(at);
    else {
        list.push_back(value);
        std::sort(list.begin(), list.end());
    }
    return true;
}

} // namespace

std::optional<glm::dvec2> LevelDraft::Snap(glm::dvec2 p)
{
    const glm::dvec2 q(std::round(p.x / STEP) * STEP, std::round(p.y / STEP) * STEP);
    // The range is tested on the rounded point, so a tap slightly outside still counts: x = 2.2
    // rounds to 2.0 and is taken, x = 2.3 rounds to 2.5 and is refused. The 1e-9 absorbs rounding
    // error at the edges.
    if (q.x < MIN_X - 1e-9 || q.x > MAX_X + 1e-9 || q.y < MIN_Y - 1e-9 || q.y > MAX_Y + 1e-9)
        return std::nullopt;
    if (std::abs(q.x - p.x) > STEP / 2 || std::abs(q.y - p.y) > STEP / 2)
        return std::nullopt;
    return q;
}

std::pair<glm::dvec2, glm::dvec2> ExtendPastSheet(const std::vector<glm::dvec2>& outline, glm::dvec2 a, glm::dvec2 b,
                                                  double margin)
{
    glm::dvec2 lo = a, hi = a;
    for (const glm::dvec2& p : outline)
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    lo -= glm::dvec2(margin), hi += glm::dvec2(margin);
    const auto outside = [&](glm::dvec2 p) { return p.x <= lo.x || p.x >= hi.x || p.y <= lo.y || p.y >= hi.y; };
    // The shortest step along the line from grid point to grid point.
    glm::dvec2 d = b - a;
    // Counts the grid steps on each axis and divides by their common divisor: from (0, 0) to (1,
    // 0) is 2 by 0 steps, so d becomes (0.5, 0). With a sheet from -1 to 1 on both axes and a
    // margin of 1, the ends then walk out to (-2, 0) and (2, 0).
    const long ix = std::lround(std::abs(d.x) / LevelDraft::STEP), iy = std::lround(std::abs(d.y) / LevelDraft::STEP);
    if (const long g = std::gcd(ix, iy); g > 1)
        d /= static_cast<double>(g);
    glm::dvec2 from = a, to = b;
    // Being beyond the box on one axis is enough to stop. The cap of 64 ends the loop even when a
    // equals b and d is zero, a case Tap turns away beforehand.
    for (int k = 0; k < 64 && !outside(from); ++k)
        from -= d;
    for (int k = 0; k < 64 && !outside(to); ++k)
        to += d;
    return {from, to};
}

void LevelDraft::Remember()
{
    // The history is set aside while the draft is copied, so a snapshot carries none of its own.
    // Otherwise each snapshot would hold all the earlier ones and memory would multiply with every
    // edit. At MAX_UNDO the oldest snapshot is dropped.
    std::vector<LevelDraft> kept = std::move(history);
    LevelDraft snapshot = *this;
    history = std::move(kept);
    if (history.size() >= MAX_UNDO)
        history.erase(history.begin());
    history.push_back(std::move(snapshot));
}

bool LevelDraft::Undo()
{
    if (history.empty())
        return false;
    // Snapshots have an empty history, so assigning one to the draft would wipe the remaining
    // steps; they are moved out first and put back afterwards.
    std::vector<LevelDraft> kept = std::move(history);
    LevelDraft last = std::move(kept.back());
    kept.pop_back();
    *this = std::move(last);
    history = std::move(kept);
    return true;
}

bool LevelDraft::Tap(glm::dvec2 p)
{
    if (!closed) {
        // With fewer than three corners, a tap on the first one falls through to the duplicate
        // check and is refused.
        if (outline.size() >= 3 && Same(p, outline.front()))
            return Close();
        if (std::any_of(outline.begin(), outline.end(), [&](glm::dvec2 q) { return Same(p, q); }))
            return false;
        Remember();
        outline.push_back(p);
        return true;
    }
    if (!lineStart) {
        Remember();
        lineStart = p;
        selected = -1;
        return true;
    }
    // A second tap on the pending start cancels it. That counts as a change, so it returns true
    // and can be undone.
    if (Same(*lineStart, p)) {
        Remember();
        lineStart.reset();
        return true;
    }
    // The extended line is tested, not the stretch between the taps, so both taps may lie off the
    // sheet as long as the line through them crosses it. A refusal keeps lineStart, and another
    // second end can be tapped.
    const auto [a, b] = ExtendPastSheet(outline, *lineStart, p, LINE_MARGIN);
    if (!levels::SegmentCrossesOutline(outline, a, b))
        return false;
    Remember();
    lines.push_back({a, b, {}, {}});
    lineStart.reset();
    selected = static_cast<int>(lines.size()) - 1;
    return true;
}

bool LevelDraft::Close()
{
    if (closed || outline.size() < 3)
        return false;
    // Taken before the corners are reversed, so Undo reopens the sheet with its corners in the
    // order they were tapped.
    Remember();
    // Clockwise, as the source keeps it, so the corners the compiler names are the ones drawn.
    if (levels::SignedArea(outline) > 0)
        std::reverse(outline.begin(), outline.end());
    closed = true;
    return true;
}

bool LevelDraft::ToggleShow(int line, int other)
{
    // Both indices are checked here, so a `line` of -1, meaning none selected, is refused without
    // touching the lists. ToggleWin keeps the same rule.
    const int n = static_cast<int>(lines.size());
    if (line < 0 || line >= n || other < 0 || other >= n || line == other)
        return false;
    Remember();
    return Toggle(lines[static_cast<std::size_t>(line)].show, other);
}

bool LevelDraft::ToggleWin(int line, int other)
{
    const int n = static_cast<int>(lines.size());
    if (line < 0 || line >= n || other < 0 || other >= n || line == other)
        return false;
    Remember();
    return Toggle(lines[static_cast<std::size_t>(line)].win, other);
}

bool LevelDraft::Flip(int line)
{
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return false;
    Remember();
    Line& l = lines[static_cast<std::size_t>(line)];
    // Swapping the ends exchanges the line's left and right sides. Its index stays the same, so
    // lists that name it remain valid.
    std::swap(l.A, l.B);
    return true;
}

bool LevelDraft::Remove(int line)
{
    const int n = static_cast<int>(lines.size());
    if (line < 0 || line >= n)
        return false;
    Remember();
    lines.erase(lines.begin() + line);
    // The lists name lines by index: the ones after it move down by one.
    for (Line& l : lines)
        for (std::vector<int>* list : {&l.show, &l.win}) {
            std::erase(*list, line);
            for (int& i : *list)
                i -= i > line ? 1 : 0;
        }
    // The old index would now name a different line or none.
    selected = -1;
    return true;
}

void LevelDraft::SetPicture(const std::string& path)
{
    // Choosing the current picture again adds no undo step.
    if (path == picture)
        return;
    Remember();
    picture = path;
}

void LevelDraft::Clear()
{
    Remember();
    // Assigning a fresh draft empties the history too, so it is carried across and the clearing
    // itself can be undone. The picture is also kept, while the title, the colours and
    // ignoreSliceValue return to their defaults.
    std::vector<LevelDraft> kept = std::move(history);
    const std::string keptPicture = picture;
    *this = LevelDraft{};
    picture = keptPicture;
    history = std::move(kept);
}

std::string LevelDraft::SourceText() const
{
    std::string s = "{\n";
    if (!title.empty())
        s += "  \"name\": " + Quoted(title) + ",\n";
    s += "  \"outline\": [";
    for (std::size_t i = 0; i < outline.size(); ++i)
        s += (i ? ", " : "") + Point(outline[i]);
    s += "],\n  \"foldLines\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        s += std::string(i ? "," : "") + "\n    {\"A\": " + Point(l.A) + ", \"B\": " + Point(l.B) +
             ", \"show\": " + List(l.show) + ", \"win\": " + List(l.win) + "}";
    }
    s += lines.empty() ? "],\n" : "\n  ],\n";
    s += "  \"picture\": " + Quoted(picture) + ",\n  \"backColor\": " + Colour(backColor);
    if (frontColor)
        s += ",\n  \"frontColor\": " + Colour(*frontColor);
    if (ignoreSliceValue)
        s += ",\n  \"ignoreSliceValue\": true";
    return s + "\n}\n";
}

LevelDraft LevelDraft::FromSource(const levels::LevelSource& source)
{
    LevelDraft draft;
    draft.outline = source.outline;
    draft.closed = true;
    for (const levels::SourceLine& l : source.foldLines)
        draft.lines.push_back({l.A, l.B, l.show, l.win});
    draft.picture = source.picture;
    draft.title = source.title;
    draft.backColor = source.backColor;
    // White counts as not set, so SourceText leaves "frontColor" out for it.
    if (source.frontColor != glm::vec4(1.0f))
        draft.frontColor = source.frontColor;
    draft.ignoreSliceValue = source.ignoreSliceValue;
    return draft;
}

} // namespace crease::editor
