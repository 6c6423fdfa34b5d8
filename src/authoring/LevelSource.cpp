/*
 * Turns a level's JSON into a checked LevelSource, and holds the plane geometry that those checks
 * use. The text entry point bounds the nesting, parses, and hands the document to
 * ParseLevelSource, which fills the output field by field and stops at the first error, leaving it
 * partly filled. The order of the checks matters: the outline is tested and turned clockwise
 * before the ends of fold lines are tested against it. The numbers in show and win are checked
 * once all lines are read, because a line may name a later one.
 */
#include "authoring/LevelSource.h"

#include "authoring/PicturePattern.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace crease::levels {

using nlohmann::json;

namespace {

// Twice the signed area of triangle abc: positive when c lies left of a→b, zero when the three are
// in line. Divided by the length of ab it is c's distance from that line: a (0,0), b (2,0), c
// (0,3) gives 6, and 6 / 2 = 3.
double Cross(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The tolerance is a distance in the outline's own units, applied both across the segment and past
// its two ends.
bool OnSegment(glm::dvec2 a, glm::dvec2 b, glm::dvec2 p, double tolerance)
{
    const glm::dvec2 d = b - a;
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    // A segment without length has no direction to divide by, so it is compared as a point, axis
    // by axis.
    if (len == 0.0)
        return std::abs(p.x - a.x) <= tolerance && std::abs(p.y - a.y) <= tolerance;
    if (std::abs(Cross(a, b, p)) / len > tolerance)
        return false;
    // t runs from 0 at a to 1 at b. The tolerance is divided by the length to become a fraction
    // too: with length 2 and tolerance 1e-6, t may reach 5e-7 past either end.
    const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (len * len);
    return t >= -tolerance / len && t <= 1.0 + tolerance / len;
}

// Closed segments meet (touching counts).
bool SegmentsMeet(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d)
{
    // d1 and d2 tell on which side of line cd the points a and b lie, d3 and d4 the same for c and
    // d against ab. A clean crossing needs strictly opposite signs in both pairs.
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching ends and overlaps in one line give a zero above and fail the strict test, but then
    // an end of one segment lies on the other.
    return OnSegment(c, d, a, 1e-12) || OnSegment(c, d, b, 1e-12) || OnSegment(a, b, c, 1e-12) ||
           OnSegment(a, b, d, 1e-12);
}

// Typed readers that share one file name and one error text. Both are references, so a Reader must
// not outlive the strings it was made with. A reader that returns false has already written the
// error, so callers just pass the false on.
struct Reader {
    const std::string& file;
    std::string& error;

    // The result is false in every case, so a check can report and leave in one return statement.
    bool Fail(const std::string& field, const std::string& what)
    {
        error = file + ": " + field + " " + what;
        return false;
    }

    bool Number(const json& v, const std::string& field, double& out)
    {
        if (!v.is_number())
            return Fail(field, "must be a number");
        out = v.get<double>();
        // A document built in memory can hold NaN or infinity, and NaN would slip through later
        // range tests because its comparisons are false.
        if (!std::isfinite(out))
            return Fail(field, "must be a finite number");
        return true;
    }

    bool Point(const json& v, const std::string& field, glm::dvec2& out)
    {
        if (!v.is_array() || v.size() != 2)
            return Fail(field, "must be a point [x, y]");
        // The && stops at a bad x, so the error names the first wrong coordinate and y is not
        // read.
        return Number(v[0], field + "[0]", out.x) && Number(v[1], field + "[1]", out.y);
    }

    bool Colour(const json& v, const std::string& field, glm::vec4& out)
    {
        if (!v.is_array() || v.size() != 4)
            return Fail(field, "must be a colour [r, g, b, a], each from 0 to 1");
        for (int i = 0; i < 4; ++i) {
            double c = 0.0;
            if (!Number(v[static_cast<std::size_t>(i)], field + "[" + std::to_string(i) + "]", c))
                return false;
            // Tested as a double, before the narrowing to float.
            if (c < 0.0 || c > 1.0)
                return Fail(field + "[" + std::to_string(i) + "]", "must lie between 0 and 1");
            out[i] = static_cast<float>(c);
        }
        return true;
    }

    // Appends to `out` and checks only the kind of each entry. Whether the index names an existing
    // line cannot be told yet, as the lines are still being read.
    bool Lines(const json& v, const std::string& field, std::vector<int>& out)
    {
        if (!v.is_array())
            return Fail(field, "must be a list of line indices");
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number_integer())
                return Fail(field + "[" + std::to_string(i) + "]", "must be a line index (a whole number)");
            out.push_back(v[i].get<int>());
        }
        return true;
    }
};

} // namespace

// Shoelace sum over the edges, the last one closing back to the first point. The square (0,0),
// (1,0), (1,1), (0,1) sums to 2 and gives 1; in reverse order it gives -1. An empty outline gives
// 0.
double SignedArea(const std::vector<glm::dvec2>& outline)
{
    double s = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::dvec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

bool PointOnOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 p, double tolerance)
{
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (OnSegment(outline[i], outline[(i + 1) % outline.size()], p, tolerance))
            return true;
    return false;
}

bool PointInsideOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 p)
{
    // Points within the default tolerance of an edge are settled first, so rounding in the
    // crossing count below does not decide them.
    if (PointOnOutline(outline, p))
        return false;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge comes first. For an
    // empty outline j wraps around, but the loop body does not run.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const glm::dvec2 a = outline[i], b = outline[j];
        // Counts the edges that a ray from p towards +x passes through; an odd count means inside.
        // Comparing both ends with the same strict > counts a corner at the ray's height for only
        // one of two edges passing through it, and skips level edges, whose b.y - a.y would be a
        // zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool SegmentCrossesOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 a, glm::dvec2 b)
{
    // Cut the segment at every edge it meets; it crosses the inside when some stretch between
    // two cuts has its middle inside.
    std::vector<double> cuts = {0.0, 1.0};
    const glm::dvec2 d = b - a;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::dvec2 c = outline[i], e = outline[(i + 1) % outline.size()];
        const glm::dvec2 f = e - c;
        // Zero when the segment and the edge are parallel, so they have no single meeting point.
        // An edge lying along the segment is handled by the corner cuts below.
        const double den = d.x * f.y - d.y * f.x;
        if (den != 0.0) {
            // t is the place of the meeting point along the segment, u along the edge. Only u gets
            // slack, so a crossing right at a corner is not lost between its two edges while the
            // cuts stay within 0 to 1.
            const double t = ((c.x - a.x) * f.y - (c.y - a.y) * f.x) / den;
            const double u = ((c.x - a.x) * d.y - (c.y - a.y) * d.x) / den;
            if (t >= 0.0 && t <= 1.0 && u >= -1e-12 && u <= 1.0 + 1e-12)
                cuts.push_back(t);
        }
        // Corners on the segment cut it too, so a run along an edge is its own stretch.
        const double len2 = d.x * d.x + d.y * d.y;
        if (len2 > 0.0 && OnSegment(a, b, c, 1e-12))
            cuts.push_back(((c.x - a.x) * d.x + (c.y - a.y) * d.y) / len2);
    }
    // Sorted, so neighbours bound one stretch each. For the unit square and a segment from (-1,
    // 0.5) to (2, 0.5) the cuts are 0, 1/3, 2/3 and 1; the middle stretch is tested at (0.5, 0.5),
    // which is inside.
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        // One corner can be cut several times, by both its edges and by the corner test. The
        // slivers between such cuts are too short to judge.
        if (cuts[i + 1] - cuts[i] < 1e-9)
            continue;
        const double t = (cuts[i] + cuts[i + 1]) / 2.0;
        if (PointInsideOutline(outline, a + d * t))
            return true;
    }
    return false;
}

bool ParseLevelSource(const json& document, const std::string& file, LevelSource& out, std::string& error)
{
    Reader r{file, error};
    // Clears what an earlier parse left in a reused output, so optional fields that are absent
    // hold their defaults.
    out = LevelSource{};
    out.file = file;
    const std::size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Cuts at the last dot: "a/b.c.json" becomes "b.c". With no dot, rfind gives npos and the
    // whole base name stays.
    out.name = base.substr(0, base.rfind('.'));
    if (!document.is_object())
        return r.Fail("", "must hold one object with outline, foldLines, picture and backColor");
    // Unknown fields are refused, so a misspelt optional one such as "frontColour" is reported
    // instead of quietly leaving the default in force.
    static const std::set<std::string> known = {"name",      "outline",    "foldLines",       "picture",
                                                "backColor", "frontColor", "ignoreSliceValue"};
    for (const auto& [key, value] : document.items())
        if (!known.count(key))
            return r.Fail(key, "is not a field of a level source (name, outline, foldLines, picture, backColor, "
                               "frontColor, ignoreSliceValue)");
    if (document.contains("name")) {
        // The type is tested first because get<std::string> throws on other kinds. The size counts
        // bytes, so a letter that takes two bytes in UTF-8 counts twice.
        if (!document["name"].is_string() || document["name"].get<std::string>().size() > MAX_TITLE)
            return r.Fail("name", "must be a text of at most " + std::to_string(MAX_TITLE) + " bytes");
        out.title = document["name"].get<std::string>();
    }
    // Must come before the lookups below: operator[] on a const document requires the key to
    // exist.
    for (const char* required : {"outline", "foldLines", "picture", "backColor"})
        if (!document.contains(required))
            return r.Fail(required, "is missing");

    // The sheet.
    const json& outline = document["outline"];
    if (!outline.is_array() || outline.size() < 3)
        return r.Fail("outline", "must be a list of at least 3 points [x, y]");
    for (std::size_t i = 0; i < outline.size(); ++i) {
        glm::dvec2 p;
        if (!r.Point(outline[i], "outline[" + std::to_string(i) + "]", p))
            return false;
        out.outline.push_back(p);
    }
    const std::size_t n = out.outline.size();
    // Compares all pairs, not just neighbours. A list that ends by repeating its first point is
    // refused as well, since the outline closes by itself.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (glm::dvec2 d = out.outline[i] - out.outline[j]; std::abs(d.x) < 1e-6 && std::abs(d.y) < 1e-6)
                return r.Fail("outline", "repeats a point: points " + std::to_string(i) + " and " + std::to_string(j));
    // Names an edge by its two point indices; in an outline of 4 points, edge 3 reads "3-0".
    auto edge = [&](std::size_t i) { return std::to_string(i) + "-" + std::to_string((i + 1) % n); };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // The first and the last edge are neighbours too, meeting at point 0.
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            const glm::dvec2 a = out.outline[i], b = out.outline[(i + 1) % n];
            const glm::dvec2 c = out.outline[j], d = out.outline[(j + 1) % n];
            if (adjacent) {
                // Neighbours share a corner; they cross only by doubling back over each other.
                const glm::dvec2 shared = j == i + 1 ? b : a;
                // p and q are the far ends of the two edges, seen from the corner they share.
                const glm::dvec2 p = j == i + 1 ? a : b, q = j == i + 1 ? d : c;
                // In line and pointing the same way from the corner means doubling back: for
                // (0,0), (2,0), (1,0) the corner is (2,0) and the dot product is (-2)(-1) = 2. A
                // point in the middle of a straight side gives a negative product and is allowed.
                if (std::abs(Cross(shared, p, q)) < 1e-12 &&
                    (p.x - shared.x) * (q.x - shared.x) + (p.y - shared.y) * (q.y - shared.y) > 0)
                    return r.Fail("outline", "crosses itself between points " + edge(i) + " and " + edge(j));
                continue;
            }
            if (SegmentsMeet(a, b, c, d))
                return r.Fail("outline", "crosses itself between points " + edge(i) + " and " + edge(j));
        }
    }
    // Comes before the orientation test, because the sign of an area near zero says nothing
    // reliable.
    if (std::abs(SignedArea(out.outline)) < 1e-6)
        return r.Fail("outline", "encloses no paper");
    // A positive area is counter-clockwise. The points are turned round only after the checks that
    // quote indices, so those errors count points as the document does.
    if (SignedArea(out.outline) > 0)
        std::reverse(out.outline.begin(), out.outline.end());
    glm::dvec2 lo = out.outline[0], hi = out.outline[0];
    for (const glm::dvec2& p : out.outline)
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    // Only the extent is limited, not where the sheet lies. The slack admits a sheet of exactly
    // the largest size whose subtraction rounds slightly up.
    if (hi.x - lo.x > MAX_SHEET_WIDTH + 1e-9 || hi.y - lo.y > MAX_SHEET_HEIGHT + 1e-9) {
        std::ostringstream s;
        s << "is " << hi.x - lo.x << " wide and " << hi.y - lo.y << " high; the play area holds at most "
          << MAX_SHEET_WIDTH << " by " << MAX_SHEET_HEIGHT;
        return r.Fail("outline", s.str());
    }

    // The lines.
    const json& lines = document["foldLines"];
    if (!lines.is_array() || lines.empty())
        return r.Fail("foldLines", "must be a list of at least one line {A, B, show, win}");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string field = "foldLines[" + std::to_string(i) + "]";
        const json& l = lines[i];
        if (!l.is_object())
            return r.Fail(field, "must be an object {A, B, show, win}");
        for (const auto& [key, value] : l.items())
            if (key != "A" && key != "B" && key != "show" && key != "win")
                return r.Fail(field + "." + key, "is not a field of a fold line (A, B, show, win)");
        SourceLine line;
        if (!l.contains("A") || !l.contains("B"))
            return r.Fail(field + (l.contains("A") ? ".B" : ".A"), "is missing");
        if (!r.Point(l["A"], field + ".A", line.A) || !r.Point(l["B"], field + ".B", line.B))
            return false;
        const glm::dvec2 d = line.B - line.A;
        // The squared length is compared, so A and B must be at least 1e-5 apart. Closer points
        // give no dependable direction, and the direction decides which side turns over.
        if (d.x * d.x + d.y * d.y < 1e-10)
            return r.Fail(field, "has A and B at the same place");
        if (l.contains("show") && !r.Lines(l["show"], field + ".show", line.show))
            return false;
        if (l.contains("win") && !r.Lines(l["win"], field + ".win", line.win))
            return false;
        for (const char* end : {"A", "B"}) {
            const glm::dvec2 p = end[0] == 'A' ? line.A : line.B;
            // An end on the outline, or within 1e-6 of it, is refused with the same words as one
            // inside. Only the two ends are tested here, not whether the line between them meets
            // the sheet.
            if (PointInsideOutline(out.outline, p) || PointOnOutline(out.outline, p, 1e-6))
                return r.Fail(field + "." + end, "lies inside the sheet");
        }
        out.foldLines.push_back(line);
    }
    const int count = static_cast<int>(out.foldLines.size());
    // A second pass, since the number of lines is known only now and a line may name one that
    // follows it. With 3 lines the valid numbers are 0 to 2.
    for (int i = 0; i < count; ++i) {
        const SourceLine& line = out.foldLines[static_cast<std::size_t>(i)];
        for (const auto& [list, key] : {std::pair{&line.show, "show"}, std::pair{&line.win, "win"}}) {
            for (std::size_t k = 0; k < list->size(); ++k) {
                const int named = (*list)[k];
                const std::string field = "foldLines[" + std::to_string(i) + "]." + key;
                if (named < 0 || named >= count)
                    return r.Fail(field, "names line " + std::to_string(named) + ", the level has " +
                                             std::to_string(count) + (count == 1 ? " line" : " lines"));
                if (named == i)
                    return r.Fail(field, "names the line itself");
            }
        }
    }

    // The picture and the colours.
    if (!document["picture"].is_string() || document["picture"].get<std::string>().empty())
        return r.Fail("picture", "must be the resources path of the picture (\"Pictures/Level1\")");
    out.picture = document["picture"].get<std::string>();
    // A pattern can be checked completely from its text. The parsed result is dropped and only the
    // text is kept.
    if (IsPatternPicture(out.picture)) {
        PicturePattern pattern;
        std::string why;
        if (!ParsePattern(out.picture, pattern, why))
            return r.Fail("picture", why);
    }
    if (!r.Colour(document["backColor"], "backColor", out.backColor))
        return false;
    if (document.contains("frontColor") && !r.Colour(document["frontColor"], "frontColor", out.frontColor))
        return false;
    if (document.contains("ignoreSliceValue")) {
        if (!document["ignoreSliceValue"].is_boolean())
            return r.Fail("ignoreSliceValue", "must be true or false");
        out.ignoreSliceValue = document["ignoreSliceValue"].get<bool>();
    }
    return true;
}

bool ParseLevelSourceText(std::string_view text, const std::string& file, LevelSource& out, std::string& error)
{
    // Deep nesting is refused before parsing, so hostile text cannot exhaust the stack.
    constexpr int MAX_DEPTH = 16;
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 17th open bracket is refused. The byte is counted from 1, as the parser's own
            // positions are.
            if (++depth > MAX_DEPTH) {
                error = file + ": nests deeper than " + std::to_string(MAX_DEPTH) + " levels (at byte " + std::to_string(i + 1) + ")";
                return false;
            }
        } else if (c == ']' || c == '}') {
            // A stray closing bracket can take the depth below zero; the parser stops at it, so
            // brackets after it do not nest.
            --depth;
        }
    }
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        // Only parse_error carries a byte position. Other JSON exceptions, such as one for a
        // number out of range, are reported without it.
        const auto* parse = dynamic_cast<const json::parse_error*>(&e);
        error = file + ": is not well-formed JSON" + (parse ? " (at byte " + std::to_string(parse->byte) + ")" : "");
        return false;
    }
    return ParseLevelSource(document, file, out, error);
}

} // namespace crease::levels
