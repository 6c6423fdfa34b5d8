// Draws the game's own SVG drawings (level pictures, theme art) into a Texture2D when they are
// loaded, so that a drawing ships as its few hundred bytes of source instead of a picture a
// hundred times larger. It reads the part of SVG those drawings use: shapes and paths, groups,
// <use>, transforms, fills and strokes (caps, joins, dashes), opacity, clip paths, linear
// gradients and patterns; anything else is refused with an error naming it, never drawn wrongly.
// Edges are antialiased by exact area coverage, the way the build's rasteriser (librsvg) does.
#include "engine/SvgDrawing.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace crease {

namespace {

// Bounds that keep a damaged or hostile file from taking the memory or the stack: the side and
// area of a drawing, the nesting of elements and references, and of layers drawn apart.
constexpr int MAX_SIDE = 4096;
// A drawing has to pass both limits: 4096 x 1024 is exactly 4194304 pixels and is let through,
// while 4096 x 4096 keeps to the side limit and is still refused for its area.
constexpr long MAX_AREA = 2048L * 2048L;
// Counts levels of drawing, not of XML: a child, the target of a <use> and the content of a
// pattern each go one deeper. An element that reaches itself through a <use> therefore ends in an
// error instead of endless recursion.
constexpr int MAX_DEPTH = 32;
// Limits the open elements while the XML is read. The tree is later indexed and destroyed by
// recursion, so this bound also limits the stack that those need.
constexpr int MAX_XML_DEPTH = 256;
// A layer set apart for group opacity is as large as the band, and the nested ones are alive
// together, so this bounds the memory held at one time.
constexpr int MAX_LAYERS = 4;
// How far (device pixels) a straight piece may stray from the curve it stands for: fine enough
// that a circle of a few pixels keeps its area to a fraction of a percent.
constexpr double FLATNESS = 0.01;
constexpr double PI = 3.14159265358979323846;

using Point = glm::dvec2;
using Polygon = std::vector<Point>;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    // The defaults are the identity, so an Affine that no attribute has changed leaves points
    // where they are.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This after `n`.
    Affine Then(const Affine& n) const
    {
        // The product applies `n` first and this second, as nested SVG transforms need. For
        // translate(10) followed by scale(2), the point x = 1 is first doubled to 2 and then moved
        // to 12; with the operands exchanged it would land at 22.
        return {a * n.a + c * n.b, b * n.a + d * n.b, a * n.c + c * n.d, b * n.c + d * n.d, a * n.e + c * n.f + e,
                b * n.e + d * n.f + f};
    }
    // The factor by which the map changes areas, negative when it mirrors.
    double Determinant() const { return a * d - b * c; }
    // One number for the size of a map that may stretch unevenly: the side of a square with the
    // same area. scale(2, 8) gives 4. It turns device tolerances into user units and picks the
    // pixel size of pattern tiles.
    double Scale() const { return std::sqrt(std::abs(Determinant())); }
    Affine Inverse() const
    {
        const double det = Determinant();
        // A map that flattens the plane has no inverse. The all-zero map sends every point to the
        // origin, which keeps infinities and NaN out of the gradient and pattern lookups that use
        // the result.
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
    }
};

// One element of the parsed tree. A node owns its children, and the drawing code holds plain
// pointers and references into the tree, so the tree has to stay alive and unchanged as long as a
// Drawing uses it.
struct Node {
    std::string tag;
    // Kept in the order of the source, with repeated names kept too. Attr returns the first of
    // them, while ApplyStyle walks the whole list and lets a later one win.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Node>> children;
    int line = 1;
    // The pointer returned leads into the node itself, and null means that the attribute is
    // absent, which callers tell apart from one that is present but empty.
    const std::string* Attr(std::string_view name) const
    {
        for (const auto& [key, value] : attributes)
            if (key == name) return &value;
        return nullptr;
    }
};

// ---- reading the XML ---------------------------------------------------------------------

class XmlReader {
public:
    // The text is viewed, not copied, so it must outlive the reader. `error` has to be empty at
    // the start, because Read takes a text in it as the sign that something failed.
    XmlReader(std::string_view text, std::string& error) : s(text), error(error) {}

    // Jumps from one '<' to the next, so character data between tags is dropped. Open elements
    // wait on a stack, and an element is handed to its parent when its end tag is met, by which
    // time all its own children are in it.
    std::unique_ptr<Node> Read()
    {
        std::vector<std::unique_ptr<Node>> stack;
        std::unique_ptr<Node> root;
        while (p < s.size()) {
            const std::size_t lt = s.find('<', p);
            if (lt == std::string_view::npos) break;
            Advance(lt);
            // The longer openings are tested before the plain "<!" that they also begin with.
            // Otherwise a comment or CDATA section would be taken for a declaration and would end
            // at the first '>' inside it.
            if (Starts("<!--")) {
                if (!SkipPast("-->")) return Fail("a comment is not closed");
            } else if (Starts("<?")) {
                if (!SkipPast("?>")) return Fail("a processing instruction is not closed");
            } else if (Starts("<![CDATA[")) {
                if (!SkipPast("]]>")) return Fail("a CDATA section is not closed");
            } else if (Starts("<!")) {
                if (!SkipPast(">")) return Fail("a declaration is not closed");
            } else if (Starts("</")) {
                Advance(p + 2);
                const std::string name = Name();
                SkipSpace();
                if (p >= s.size() || s[p] != '>') return Fail("</" + name + " is not closed by >");
                ++p;
                // End tags must match the innermost open element by name, so <g><path></g> is
                // refused at </g> instead of being repaired by a guess.
                if (stack.empty() || stack.back()->tag != name)
                    return Fail("</" + name + "> closes " + (stack.empty() ? "nothing" : "<" + stack.back()->tag + ">"));
                std::unique_ptr<Node> done = std::move(stack.back());
                stack.pop_back();
                if (!Attach(stack, root, std::move(done))) return nullptr;
            } else {
                ++p;
                auto node = std::make_unique<Node>();
                node->line = line;
                node->tag = Name();
                if (node->tag.empty()) return Fail("a tag has no name");
                // Reads attributes until the tag ends. A turn either leaves the loop, fails, or
                // consumes at least one character of a name, so broken input cannot hold it here.
                for (;;) {
                    SkipSpace();
                    if (p >= s.size()) return Fail("<" + node->tag + "> is not closed");
                    if (s[p] == '>') {
                        ++p;
                        // Tested before the push, so at most this many elements are open at once.
                        // A self-closing element is attached directly and does not take a place on
                        // the stack.
                        if (stack.size() >= MAX_XML_DEPTH) return Fail("elements are nested more than " + std::to_string(MAX_XML_DEPTH) + " deep");
                        stack.push_back(std::move(node));
                        break;
                    }
                    // A self-closing element is complete at once: it goes to its parent, or
                    // becomes the root, without waiting for an end tag.
                    if (Starts("/>")) {
                        p += 2;
                        if (!Attach(stack, root, std::move(node))) return nullptr;
                        break;
                    }
                    std::string key = Name();
                    if (key.empty()) return Fail("<" + node->tag + "> has a stray character '" + std::string(1, s[p]) + "'");
                    SkipSpace();
                    if (p >= s.size() || s[p] != '=') return Fail("attribute " + key + " of <" + node->tag + "> has no value");
                    ++p;
                    SkipSpace();
                    if (p >= s.size() || (s[p] != '"' && s[p] != '\'')) return Fail("attribute " + key + " is not quoted");
                    const char quote = s[p++];
                    // The value runs to the next quote of the same kind, so the other kind may
                    // stand inside it, as in style="a:'b'".
                    const std::size_t close = s.find(quote, p);
                    if (close == std::string_view::npos) return Fail("attribute " + key + " is not closed");
                    std::string value = Entities(s.substr(p, close - p));
                    Advance(close + 1);
                    node->attributes.emplace_back(std::move(key), std::move(value));
                }
            }
            // Entities returns a string even when it meets a bad reference, so its failure is only
            // visible in `error`. This test stops the reading after the tag in which it happened.
            if (!error.empty()) return nullptr;
        }
        if (!stack.empty()) return Fail("<" + stack.back()->tag + "> (line " + std::to_string(stack.back()->line) + ") is not closed");
        if (!root) return Fail("there is no element");
        return root;
    }

private:
    // Puts a finished element into the innermost open one, or makes it the root when none is open.
    // A second top element is an error, since there is a single place for a root.
    bool Attach(std::vector<std::unique_ptr<Node>>& stack, std::unique_ptr<Node>& root, std::unique_ptr<Node> node)
    {
        if (!stack.empty()) {
            stack.back()->children.push_back(std::move(node));
            return true;
        }
        if (root) {
            Fail("there is more than one top element");
            return false;
        }
        root = std::move(node);
        return true;
    }
    std::unique_ptr<Node> Fail(const std::string& what)
    {
        // The first message is kept. A later failure is often a consequence of it, and would hide
        // the real cause if it replaced it.
        if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
        return nullptr;
    }
    // Needs p to be no greater than the text's size, since substr throws beyond that. A tail
    // shorter than `what` merely compares unequal.
    bool Starts(std::string_view what) const { return s.substr(p, what.size()) == what; }
    // Moves behind the next `what`, and leaves the position alone when there is none, so the error
    // then names the line where the construct began.
    bool SkipPast(std::string_view what)
    {
        const std::size_t at = s.find(what, p);
        if (at == std::string_view::npos) return false;
        Advance(at + what.size());
        return true;
    }
    // Steps one character at a time in order to count the newlines passed over. Assigning p
    // directly is all right only where no newline can be skipped, as after a single '>'.
    void Advance(std::size_t to)
    {
        for (; p < to && p < s.size(); ++p)
            if (s[p] == '\n') ++line;
    }
    void SkipSpace()
    {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\r' || s[p] == '\n')) Advance(p + 1);
    }
    // Takes the longest run of name characters and returns an empty string when there is none,
    // which callers treat as an error. Names hold no newline, so p can move without the line
    // count.
    std::string Name()
    {
        const std::size_t from = p;
        while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_' || s[p] == ':' || s[p] == '-' || s[p] == '.'))
            ++p;
        return std::string(s.substr(from, p - from));
    }
    std::string Entities(std::string_view v)
    {
        std::string out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\n') ++line;
            if (v[i] != '&') {
                out += v[i];
                continue;
            }
            const std::size_t semi = v.find(';', i);
            // With no ';' left the name is empty, matches none of the five known ones, and is
            // reported like an unknown one. Numeric references such as &#65; are refused by the
            // same branch.
            const std::string_view name = semi == std::string_view::npos ? std::string_view() : v.substr(i + 1, semi - i - 1);
            if (name == "amp") out += '&';
            else if (name == "lt") out += '<';
            else if (name == "gt") out += '>';
            else if (name == "quot") out += '"';
            else if (name == "apos") out += '\'';
            else {
                Fail("unknown character reference &" + std::string(name) + ";");
                return out;
            }
            i = semi;
        }
        return out;
    }

    std::string_view s;
    std::string& error;
    std::size_t p = 0;
    int line = 1;
};

// ---- numbers, lengths, colours, transforms ---------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// One number from `s` at `i` (white space and a comma before it skipped), as SVG writes them:
// "1.5.5" is 1.5 then .5, "-1-2" is -1 then -2.
bool ReadNumber(std::string_view s, std::size_t& i, double& out)
{
    while (i < s.size() && IsSpace(s[i])) ++i;
    // Taken after the white space. When no number follows, `i` is put back here, so the caller
    // sees the character that stopped it with the separators already passed.
    const std::size_t from = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // At least one digit is needed before or after the point: "5." and ".5" are numbers, while
    // "-", "." and "+." are not.
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
    }
    if (!digits) {
        i = from;
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is tried on a separate index and accepted only when a digit follows. In
        // "1em" the number therefore ends after the 1, and "em" is left for the caller to judge.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    // strtod needs text that ends in a zero byte, which a view into a longer string does not
    // promise, so the characters found are copied first.
    const std::string text(s.substr(from, i - from));
    out = std::strtod(text.c_str(), nullptr);
    // A number too large for a double, such as 1e999, comes back from strtod as infinity and is
    // turned down here.
    return std::isfinite(out);
}

// A whole attribute that is one number, with "px" or "%" after it allowed (a percentage reads
// as a fraction).
bool ReadLength(const std::string& s, double& out)
{
    std::size_t i = 0;
    if (!ReadNumber(s, i, out)) return false;
    // What follows the number decides: nothing or "px" leaves it as it is, "%" divides it by 100,
    // so "50%" gives 0.5, and other units such as "em" or "mm" make the attribute unreadable.
    std::string_view rest = std::string_view(s).substr(i);
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    if (rest == "%") out /= 100.0;
    else if (!rest.empty() && rest != "px") return false;
    return true;
}

// Appends to `out` without clearing it, so callers pass an empty list. An empty string succeeds
// with no numbers; callers that need a certain count test the size themselves. Text left over
// after the last number makes it fail.
bool ReadNumbers(std::string_view s, std::vector<double>& out)
{
    std::size_t i = 0;
    double v = 0;
    while (ReadNumber(s, i, v)) out.push_back(v);
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i == s.size();
}

// Straight colour, not premultiplied, with channels from 0 to 1. Opacity is multiplied in later,
// where a paint or gradient stop is made.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// Understands hex colours, rgb() with three plain numbers, and a short list of names. Anything
// else returns false, which callers turn into an error, so an unlisted colour name is reported and
// not painted as black.
bool ReadColour(std::string v, Colour& out)
{
    while (!v.empty() && IsSpace(v.back())) v.pop_back();
    while (!v.empty() && IsSpace(v.front())) v.erase(v.begin());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!v.empty() && v[0] == '#') {
        const std::size_t n = v.size() - 1;
        // #rgb, #rgba, #rrggbb, #rrggbbaa
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        int digits[8];
        for (std::size_t k = 0; k < n; ++k)
            if ((digits[k] = hex(v[k + 1])) < 0) return false;
        double channel[4] = {0, 0, 0, 1};
        // Short forms have one digit a channel, long forms two, so lengths 3 and 6 fill three
        // channels and leave alpha at 1. A single digit is repeated by the factor 17: #f80 gives
        // 255, 136 and 0, the same as #ff8800.
        for (std::size_t k = 0; k < n / (n < 6 ? 1 : 2); ++k)
            channel[k] = (n < 6 ? digits[k] * 17 : digits[2 * k] * 16 + digits[2 * k + 1]) / 255.0;
        out = {channel[0], channel[1], channel[2], channel[3]};
        return true;
    }
    if (v.rfind("rgb(", 0) == 0 && v.back() == ')') {
        std::vector<double> n;
        // The text between the parentheses is everything but the four characters in front and the
        // one at the end. Percentages fail here, because ReadNumbers stops at the '%'.
        if (!ReadNumbers(std::string_view(v).substr(4, v.size() - 5), n) || n.size() != 3) return false;
        out = {std::clamp(n[0], 0.0, 255.0) / 255.0, std::clamp(n[1], 0.0, 255.0) / 255.0, std::clamp(n[2], 0.0, 255.0) / 255.0, 1};
        return true;
    }
    static const std::map<std::string, Colour> named = {
        {"black", {0, 0, 0, 1}}, {"white", {1, 1, 1, 1}}, {"transparent", {0, 0, 0, 0}}, {"red", {1, 0, 0, 1}},
        {"green", {0, 128 / 255.0, 0, 1}}, {"blue", {0, 0, 1, 1}}, {"gray", {128 / 255.0, 128 / 255.0, 128 / 255.0, 1}},
        {"grey", {128 / 255.0, 128 / 255.0, 128 / 255.0, 1}}, {"yellow", {1, 1, 0, 1}}};
    if (auto it = named.find(v); it != named.end()) {
        out = it->second;
        return true;
    }
    return false;
}

// Reads a list of functions and multiplies them from left to right, so the rightmost acts on a
// point first. `out` is written only after the whole list has been read; until then it keeps what
// the caller put there.
bool ReadTransform(std::string_view s, Affine& out, std::string& error)
{
    Affine m;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        if (i >= s.size()) break;
        const std::size_t open = s.find('(', i), close = s.find(')', i);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
            error = "transform \"" + std::string(s) + "\" cannot be read";
            return false;
        }
        std::string_view name = s.substr(i, open - i);
        while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
        std::vector<double> n;
        if (!ReadNumbers(s.substr(open + 1, close - open - 1), n)) {
            error = "transform \"" + std::string(s) + "\" has a bad number";
            return false;
        }
        Affine t;
        const std::size_t k = n.size();
        // The name and the count of numbers must both fit. A missing second number means 0 for
        // translate but the same factor again for scale: scale(2) is scale(2, 2), while
        // translate(2) is translate(2, 0).
        if (name == "matrix" && k == 6) t = {n[0], n[1], n[2], n[3], n[4], n[5]};
        else if (name == "translate" && (k == 1 || k == 2)) t = {1, 0, 0, 1, n[0], k == 2 ? n[1] : 0};
        else if (name == "scale" && (k == 1 || k == 2)) t = {n[0], 0, 0, k == 2 ? n[1] : n[0], 0, 0};
        else if (name == "rotate" && (k == 1 || k == 3)) {
            const double r = n[0] * PI / 180.0, cs = std::cos(r), sn = std::sin(r);
            t = {cs, sn, -sn, cs, 0, 0};
            // Turning about a point is three maps, the last written acting first: the centre is
            // moved to the origin, the turn is made, and the centre is moved back.
            if (k == 3) t = Affine{1, 0, 0, 1, n[1], n[2]}.Then(t).Then(Affine{1, 0, 0, 1, -n[1], -n[2]});
        } else if (name == "skewX" && k == 1) t = {1, 0, std::tan(n[0] * PI / 180.0), 1, 0, 0};
        else if (name == "skewY" && k == 1) t = {1, std::tan(n[0] * PI / 180.0), 0, 1, 0, 0};
        else {
            error = "transform \"" + std::string(s) + "\": " + std::string(name) + " with " + std::to_string(k) + " numbers is not a transform";
            return false;
        }
        m = m.Then(t);
        i = close + 1;
    }
    out = m;
    return true;
}

// ---- geometry: paths flattened to polygons -----------------------------------------------------

struct Subpath {
    Polygon points;
    // Records an explicit close. Filling joins the last point to the first in either case, but a
    // stroke draws that last side, with joins in place of caps, only when this is set.
    bool closed = false;
};
using Path = std::vector<Subpath>;

// Curves are cut into straight pieces no further than `tolerance` from the curve.
class PathBuilder {
public:
    // The lower bound on the tolerance keeps very small values, which come from large scales, from
    // asking for extreme numbers of pieces.
    explicit PathBuilder(double tolerance) : tol(std::max(tolerance, 1e-4)) {}

    // Ends the subpath in progress and begins a new one. `start` is remembered because a close has
    // to bring the pen back there.
    void MoveTo(Point p)
    {
        Flush();
        current.points = {p};
        start = last = p;
    }
    void LineTo(Point p)
    {
        // After a close there is no open subpath, yet the pen stands at the old start. Drawing on
        // from there without a moveto opens a new subpath at that point.
        if (current.points.empty()) current.points.push_back(last);
        current.points.push_back(p);
        last = p;
    }
    void Quad(Point c, Point p)
    {
        const Point dd = last - 2.0 * c + p;
        // The distance between a quadratic and its chord is greatest at the middle, where it is a
        // quarter of the length of this second difference. A control point midway between the ends
        // gives 0 and so a single piece.
        const int n = Pieces(std::sqrt(glm::dot(dd, dd)) / 4.0);
        // LineTo moves `last`, so the curve's starting point is copied before the loop; otherwise
        // later points would be computed from a shifting start.
        const Point a = last;
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            LineTo(u * u * a + 2 * u * t * c + t * t * p);
        }
    }
    void Cubic(Point c1, Point c2, Point p)
    {
        const Point d1 = last - 2.0 * c1 + c2, d2 = c1 - 2.0 * c2 + p;
        // A cubic has two second differences, and the larger one sets the number of pieces for the
        // whole curve. The factor 0.75 comes from the bound on a chord's error: an eighth of the
        // second derivative, which is six times the difference.
        const int n = Pieces(0.75 * std::sqrt(std::max(glm::dot(d1, d1), glm::dot(d2, d2))));
        const Point a = last;
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            LineTo(u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p);
        }
    }
    // An elliptical arc about `centre` with radii r and x axis rotated by `phi`, from angle t0
    // through dt (radians).
    void Arc(Point centre, Point r, double phi, double t0, double dt, bool moveFirst)
    {
        const double cs = std::cos(phi), sn = std::sin(phi);
        auto at = [&](double t) {
            const Point q{r.x * std::cos(t), r.y * std::sin(t)};
            return centre + Point{cs * q.x - sn * q.y, sn * q.x + cs * q.y};
        };
        const double radius = std::max(r.x, r.y);
        // A chord spanning the angle s leaves its circle by r(1 - cos(s/2)), and setting that
        // equal to the tolerance gives this step. When the radius is no larger than the tolerance,
        // quarter turns do, and acos stays within its domain.
        const double step = radius > tol ? 2 * std::acos(1 - tol / radius) : PI / 2;
        const int n = std::clamp(static_cast<int>(std::ceil(std::abs(dt) / step)), 1, 1000);
        // Without the move, the first piece runs from where the pen is. That is how the straight
        // sides between a rounded rectangle's corners come about.
        if (moveFirst) MoveTo(at(t0));
        for (int k = 1; k <= n; ++k) LineTo(at(t0 + dt * k / n));
    }
    void Close()
    {
        // A second close in a row finds no open subpath and adds nothing, but the pen still goes
        // back to the start.
        if (!current.points.empty()) {
            current.closed = true;
            Flush();
        }
        last = start;
    }
    // Ends the subpath in progress and gives the outline away, so the builder is used for one
    // shape and then dropped.
    Path Take()
    {
        Flush();
        return std::move(path);
    }
    Point Last() const { return last; }

private:
    // A chord's error falls with the square of the number of pieces, hence the root. With tol 0.01
    // and a bend of 2 it is the root of 2 / 0.02, which is 10 pieces; a bend of 8 takes 20. The
    // clamp keeps at least one piece and caps the work for huge curves.
    int Pieces(double bend) const { return std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / (2 * tol)))), 1, 200); }
    void Flush()
    {
        if (!current.points.empty()) path.push_back(std::move(current));
        // A vector that was moved from has unspecified content, so a fresh subpath is assigned,
        // which also clears the closed flag.
        current = Subpath{};
    }
    double tol;
    Path path;
    Subpath current;
    Point start{0, 0}, last{0, 0};
};

// The centre form of an arc from `from` to `to` (SVG's implementation notes, F.6.5).
void ArcTo(PathBuilder& b, Point from, double rx, double ry, double angle, bool large, bool sweep, Point to)
{
    // Equal end points leave the ellipse undetermined, and nothing is drawn. A zero radius, tested
    // next, turns the arc into a straight line.
    if (from == to) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        b.LineTo(to);
        return;
    }
    const double phi = angle * PI / 180.0, cs = std::cos(phi), sn = std::sin(phi);
    const Point h = (from - to) / 2.0;
    // Half the chord, turned into the ellipse's own axes. In that frame the two ends are p and -p,
    // which is why the formulas below are symmetric about the middle of the chord.
    const Point p{cs * h.x + sn * h.y, -sn * h.x + cs * h.y};
    const double lambda = p.x * p.x / (rx * rx) + p.y * p.y / (ry * ry);
    // Radii too small to span the two points are enlarged together until they just do. With both
    // radii 5 and ends 20 apart, p is 10 long, lambda is 4, and the radii become 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * p.y * p.y - ry * ry * p.x * p.x;
    const double den = rx * rx * p.y * p.y + ry * ry * p.x * p.x;
    // After the radii were enlarged the exact numerator is 0 and rounding can make it slightly
    // negative, so it is clamped before the root. The centre then lies in the middle of the chord.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of this size pass through both points, with centres on opposite sides of the
    // chord. The two flags together choose between them by this sign.
    if (large == sweep) k = -k;
    const Point cp{k * rx * p.y / ry, -k * ry * p.x / rx};
    const Point c = Point{cs * cp.x - sn * cp.y, sn * cp.x + cs * cp.y} + (from + to) / 2.0;
    auto angleOf = [](Point u, Point v) {
        return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    };
    const Point u{(p.x - cp.x) / rx, (p.y - cp.y) / ry}, v{(-p.x - cp.x) / rx, (-p.y - cp.y) / ry};
    const double t0 = angleOf({1, 0}, u);
    double dt = angleOf(u, v);
    // atan2 gives the turn in the range from -pi to pi, but the sweep flag fixes the direction. A
    // turn of the wrong sign is replaced by the one that goes round the other way: 90 degrees
    // without sweep becomes -270.
    if (!sweep && dt > 0) dt -= 2 * PI;
    if (sweep && dt < 0) dt += 2 * PI;
    b.Arc(c, {rx, ry}, phi, t0, dt, false);
}

// Reads a command's numbers in full before calling the builder, so a command that is cut short
// adds nothing. Relative commands start from the builder's own pen position, which is the one
// place where that is kept.
bool ReadPathData(std::string_view d, PathBuilder& b, std::string& error)
{
    std::size_t i = 0;
    char command = 0;
    Point lastControl{0, 0};
    char lastCommand = 0;
    auto fail = [&](const std::string& what) {
        error = "path data \"" + std::string(d.substr(0, 40)) + (d.size() > 40 ? "…" : "") + "\": " + what;
        return false;
    };
    for (;;) {
        while (i < d.size() && IsSpace(d[i])) ++i;
        if (i >= d.size()) break;
        // 'e' and 'E' can belong to a number's exponent and are no path commands, so they are left
        // to the number reader. With no new letter, the previous command repeats: "L1 1 2 2" is
        // two lines.
        if (std::isalpha(static_cast<unsigned char>(d[i])) && d[i] != 'e' && d[i] != 'E') {
            command = d[i++];
        } else if (command == 0) {
            return fail("it does not start with a command");
        }
        const bool rel = std::islower(static_cast<unsigned char>(command));
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const Point o = rel ? b.Last() : Point{0, 0};
        std::vector<double> n;
        const int wanted = up == 'M' || up == 'L' || up == 'T' ? 2 : up == 'H' || up == 'V' ? 1 : up == 'Q' || up == 'S' ? 4
                         : up == 'C' ? 6 : up == 'A' ? 7 : 0;
        if (up == 'Z') {
            b.Close();
            lastCommand = 'Z';
            // A close takes no numbers, so it must not repeat. With the command cleared, numbers
            // directly after a Z are reported instead of closing the path again and again without
            // moving on.
            command = 0;
            continue;
        }
        if (wanted == 0) return fail(std::string("unknown command '") + command + "'");
        for (int k = 0; k < wanted; ++k) {
            double v = 0;
            // An arc's two flags are single characters that may be written without separators. In
            // "a5 5 0 0110 10" they are 0 and 1 and the next number is 10; the number reader would
            // have swallowed "0110" whole.
            if (up == 'A' && (k == 3 || k == 4)) {
                while (i < d.size() && IsSpace(d[i])) ++i;
                if (i >= d.size() || (d[i] != '0' && d[i] != '1')) return fail("an arc's flag must be 0 or 1");
                v = d[i++] - '0';
            } else if (!ReadNumber(d, i, v)) {
                return fail(std::string("command '") + command + "' needs " + std::to_string(wanted) + " numbers");
            }
            n.push_back(v);
        }
        const Point last = b.Last();
        switch (up) {
        case 'M':
            b.MoveTo(o + Point{n[0], n[1]});
            command = rel ? 'l' : 'L'; // numbers after a moveto are lines
            break;
        case 'L': b.LineTo(o + Point{n[0], n[1]}); break;
        case 'H': b.LineTo({rel ? last.x + n[0] : n[0], last.y}); break;
        case 'V': b.LineTo({last.x, rel ? last.y + n[0] : n[0]}); break;
        case 'Q':
            lastControl = o + Point{n[0], n[1]};
            b.Quad(lastControl, o + Point{n[2], n[3]});
            break;
        case 'T': {
            const char lc = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCommand)));
            // T mirrors the control point of the curve before it in the current point. After
            // anything but Q or T there is none to mirror, so the current point itself is used and
            // the curve becomes a straight line.
            lastControl = lc == 'Q' || lc == 'T' ? 2.0 * last - lastControl : last;
            b.Quad(lastControl, o + Point{n[0], n[1]});
            break;
        }
        case 'C':
            lastControl = o + Point{n[2], n[3]};
            b.Cubic(o + Point{n[0], n[1]}, lastControl, o + Point{n[4], n[5]});
            break;
        case 'S': {
            const char lc = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCommand)));
            // The same mirroring for cubics, taking the second control point of a C or S before
            // it. With the pen at 10 and that control point at 7, the new first control point is
            // 13.
            const Point c1 = lc == 'C' || lc == 'S' ? 2.0 * last - lastControl : last;
            lastControl = o + Point{n[0], n[1]};
            b.Cubic(c1, lastControl, o + Point{n[2], n[3]});
            break;
        }
        case 'A': ArcTo(b, last, n[0], n[1], n[2], n[3] != 0, n[4] != 0, o + Point{n[5], n[6]}); break;
        default: break;
        }
        // A moveto is recorded as itself here because `command` has by now been changed to the
        // lineto that repeats after it.
        lastCommand = up == 'M' ? 'M' : command;
    }
    return true;
}

// ---- strokes ---------------------------------------------------------------------------------

enum class Cap { Butt, Round, Square };
// How the gap on the outer side of a corner is filled. A miter that would be longer than the miter
// limit allows is drawn as a bevel.
enum class Join { Miter, Round, Bevel };

// Half the sum of cross products over the edges, the last point being joined to the first. The
// sign tells which way the polygon turns, and the size is its area if it does not cross itself.
double SignedArea(const Polygon& p)
{
    double area = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
    return area / 2;
}

// Pieces of a stroke overlap on purpose. If two of them turned opposite ways, their windings of +1
// and -1 would cancel and leave a hole, so a piece with a negative area is reversed before it is
// added.
void AddPositive(std::vector<Polygon>& out, Polygon p)
{
    if (p.size() < 3) return;
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    out.push_back(std::move(p));
}

// A circle as a regular polygon, with the same step rule as PathBuilder::Arc. At least 8 corners
// are used, however small the disc is.
Polygon Disc(Point c, double r, double tol)
{
    const double step = r > tol ? 2 * std::acos(1 - tol / r) : PI / 2;
    const int n = std::clamp(static_cast<int>(std::ceil(2 * PI / step)), 8, 1000);
    Polygon p;
    for (int k = 0; k < n; ++k) p.push_back(c + r * Point{std::cos(2 * PI * k / n), std::sin(2 * PI * k / n)});
    return p;
}

// Lengths here are in user units. The stroke is built before the transform is applied, so a
// stretching transform widens the line unevenly, as SVG wants.
struct StrokeStyle {
    double width = 1;
    Cap cap = Cap::Butt;
    Join join = Join::Miter;
    double miterLimit = 4;
    std::vector<double> dash;
    double dashOffset = 0;
};

// The stroke as polygons that all turn the same way, so that their union is filled by the
// nonzero rule: one quadrilateral a segment, and the joins and caps as pieces of their own.
void StrokePolyline(const Polygon& in, bool closed, const StrokeStyle& st, double tol, std::vector<Polygon>& out)
{
    // Points that repeat the one before are dropped, because the direction of a segment without
    // length cannot be normalised and would put NaN into the outline.
    Polygon pts;
    for (const Point& p : in)
        if (pts.empty() || glm::distance(p, pts.back()) > 1e-9) pts.push_back(p);
    // An outline that returns to its start before closing holds that point twice. The copy goes,
    // since a closed line already has a segment from the last point to the first.
    if (closed && pts.size() > 1 && glm::distance(pts.front(), pts.back()) <= 1e-9) pts.pop_back();
    const double hw = st.width / 2;
    // Only one distinct point: a line without length, such as a dash of length 0. With no
    // direction to follow it shows just its caps, a dot or a square, and with butt caps nothing at
    // all.
    if (pts.size() == 1) {
        if (closed) return;
        if (st.cap == Cap::Round) AddPositive(out, Disc(pts[0], hw, tol));
        if (st.cap == Cap::Square)
            AddPositive(out, {pts[0] + Point{-hw, -hw}, pts[0] + Point{hw, -hw}, pts[0] + Point{hw, hw}, pts[0] + Point{-hw, hw}});
        return;
    }
    if (pts.size() < 2) return;
    // A closed line has one more segment, from the last point to the first; the index of the far
    // end wraps round for it.
    const std::size_t segments = closed ? pts.size() : pts.size() - 1;
    auto normal = [&](std::size_t s) {
        const Point d = glm::normalize(pts[(s + 1) % pts.size()] - pts[s]);
        return Point{-d.y, d.x};
    };
    for (std::size_t s = 0; s < segments; ++s) {
        const Point a = pts[s], b = pts[(s + 1) % pts.size()], n = normal(s) * hw;
        AddPositive(out, {a + n, b + n, b - n, a - n});
    }
    // A closed line has a join at every point, an open one at its inner points only. Two points
    // and no closing give none, and the ends are left to the caps.
    const std::size_t joins = closed ? pts.size() : pts.size() - 2;
    for (std::size_t k = 0; k < joins; ++k) {
        const std::size_t v = closed ? k : k + 1;
        const std::size_t before = (v + pts.size() - 1) % pts.size();
        const Point p = pts[v];
        const Point n0 = normal(before), n1 = normal(v);
        // The sine of the turn between the two segments, its sign telling the side. Near 0 it
        // means either straight on, where no join is needed, or straight back, which the dot
        // product tells apart.
        const double turn = n0.x * n1.y - n0.y * n1.x;
        if (std::abs(turn) < 1e-12 && glm::dot(n0, n1) > 0) continue;
        if (st.join == Join::Round) {
            AddPositive(out, Disc(p, hw, tol));
            continue;
        }
        // The outer side of the turn is where the two segments' edges part.
        const double side = turn > 0 ? -1.0 : 1.0;
        const Point e0 = p + side * n0 * hw, e1 = p + side * n1 * hw;
        // The cosine of half the turn, from the half-angle formula. At a right angle it is about
        // 0.707, so the miter is 1.41 line widths long and passes the usual limit of 4. The limit
        // cuts in at turns sharper than about 151 degrees.
        const double cosHalf = std::sqrt(std::max(0.0, (1 + glm::dot(n0, n1)) / 2));
        if (st.join == Join::Miter && cosHalf > 1e-9 && 1 / cosHalf <= st.miterLimit) {
            const Point mid = glm::normalize(side * (n0 + n1));
            // The miter's tip lies on the bisector at half the width divided by that cosine.
            // Together with the corner point and the two outer edges it forms a kite that closes
            // the gap.
            AddPositive(out, {p, e0, p + mid * (hw / cosHalf), e1});
        } else {
            AddPositive(out, {p, e0, e1});
        }
    }
    if (!closed) {
        for (int end = 0; end < 2; ++end) {
            const Point p = end == 0 ? pts.front() : pts.back();
            // Points outwards, away from the line, at either end, so that a square cap extends the
            // line and does not lie over it.
            const Point dir = end == 0 ? glm::normalize(pts[0] - pts[1]) : glm::normalize(pts.back() - pts[pts.size() - 2]);
            const Point n{-dir.y * hw, dir.x * hw};
            if (st.cap == Cap::Round) AddPositive(out, Disc(p, hw, tol));
            if (st.cap == Cap::Square) AddPositive(out, {p + n, p + n + dir * hw, p - n + dir * hw, p - n});
        }
    }
}

// Passes solid lines on as they are and cuts dashed ones into open pieces first. If the dash
// lengths add up to 0 the line is drawn solid, as there would be no way to advance along it.
void Stroke(const Path& path, const StrokeStyle& st, double tol, std::vector<Polygon>& out)
{
    double period = 0;
    for (double v : st.dash) period += v;
    const bool dashed = !st.dash.empty() && period > 0;
    for (const Subpath& sub : path) {
        if (!dashed) {
            StrokePolyline(sub.points, sub.closed, st, tol, out);
            continue;
        }
        Polygon pts = sub.points;
        // Dashes are cut from an open run of points, so a closed outline gets its first point
        // again at the end to let the dashes run along the closing side too.
        if (sub.closed && !pts.empty()) pts.push_back(pts.front());
        // Walk the dashes along the outline, from the dash offset.
        std::size_t index = 0;
        // Finds where in the pattern the outline begins. With dashes 5,5 and an offset of -3, the
        // remainder becomes 7, the first 5 are passed, and the line starts 2 into the gap with 3
        // of it left. A negative offset is wrapped forward by one period.
        double left = std::fmod(st.dashOffset, period);
        if (left < 0) left += period;
        while (left >= st.dash[index % st.dash.size()]) {
            left -= st.dash[index % st.dash.size()];
            ++index;
        }
        left = st.dash[index % st.dash.size()] - left;
        // Even entries are dashes and odd ones gaps. This holds across repeats because ApplyStyle
        // doubles a list of odd length.
        bool on = index % 2 == 0;
        Polygon piece;
        if (on && !pts.empty()) piece.push_back(pts[0]);
        for (std::size_t k = 1; k < pts.size(); ++k) {
            Point a = pts[k - 1];
            const Point b = pts[k];
            double length = glm::distance(a, b);
            // Cuts the segment at each change between dash and gap that falls on it. `a` and
            // `length` shrink to what is still ahead, and `left` is what remains of the current
            // dash or gap.
            while (length >= left) {
                const Point cut = a + (b - a) * (left / std::max(length, 1e-12));
                if (on) {
                    piece.push_back(cut);
                    // A finished dash is stroked as an open line, so it gets caps at both ends,
                    // and joins at any corner of the outline it runs round.
                    StrokePolyline(piece, false, st, tol, out);
                    piece.clear();
                } else {
                    piece = {cut};
                }
                on = !on;
                length -= left;
                a = cut;
                ++index;
                left = st.dash[index % st.dash.size()];
                if (left <= 0 && period <= 0) break;
            }
            left -= length;
            // A dash that goes on past a corner keeps the corner as a point of its piece.
            if (on) piece.push_back(b);
        }
        if (on && piece.size() > 1) StrokePolyline(piece, false, st, tol, out);
    }
}

// ---- coverage ------------------------------------------------------------------------------------

// The rows of the canvas that one pass draws, top included, bottom not: every canvas-wide buffer
// of the pass holds only these, so a large drawing is drawn a band at a time in little memory.
struct Rows {
    // Row numbers are those of the canvas, counted from its top. In a pattern they are those of
    // the tile.
    int top = 0, bottom = 0;
    int count() const { return bottom - top; }
};

// Area coverage of polygons in device pixels (y down) over a box of the canvas: each edge adds
// its signed area to the cells it crosses, a running sum along a row gives each pixel's winding.
struct Coverage {
    int x0 = 0, y0 = 0, w = 0, h = 0; // the rows held: y0 to y0 + h
    // Points into the scratch vector given to the Rasteriser and owns nothing. The values are gone
    // as soon as another shape is rasterised into the same scratch, so a Coverage has to be used
    // up before that.
    float* cells = nullptr; // w + 2 a row, coverage in [0, 1] after Finish
    float At(int x, int y) const { return cells[static_cast<std::size_t>(y - y0) * (w + 2) + (x - x0)]; }
};

// Use it once for a shape: the constructor adds up all the edges, then Finish turns the sums into
// coverage in place. A second Finish would sum the finished coverage again.
class Rasteriser {
public:
    // `scratch` holds the cells; it is reused from shape to shape, since fresh pages of memory
    // for every shape cost more than drawing it.
    // Only the rows of `band` are kept; the cells of a row come out the same whichever band
    // holds it, since every edge is walked in the shape's own box as when it was drawn whole.
    Rasteriser(const std::vector<Polygon>& polygons, int canvasW, int canvasH, Rows band, std::vector<float>& scratch)
    {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const Polygon& p : polygons)
            for (const Point& q : p) {
                minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
            }
        // No polygons, or a box without width or height, cover no area. The coverage keeps its
        // zero size and null cells, and loops over it do nothing.
        if (polygons.empty() || !(maxX > minX) || !(maxY > minY)) return;
        c.x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, canvasW);
        // The top of the whole shape within the canvas is kept apart from the top of the rows
        // stored, because edges are measured from the former and written relative to the latter.
        boxY0 = std::clamp(static_cast<int>(std::floor(minY)), 0, canvasH);
        c.w = std::clamp(static_cast<int>(std::ceil(maxX)), 0, canvasW) - c.x0;
        const int boxY1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, canvasH);
        c.y0 = std::max(boxY0, band.top);
        c.h = std::min(boxY1, band.bottom) - c.y0;
        // The shape lies outside the canvas or outside this band. Both sizes are zeroed, as one of
        // them may be negative here and the other not.
        if (c.w <= 0 || c.h <= 0) {
            c.w = c.h = 0;
            return;
        }
        // One cell ahead of the first row: an edge's x can drift a rounding below 0, and the
        // cell it then touches (the row before's spare one) is never read.
        scratch.assign(static_cast<std::size_t>(c.w + 2) * c.h + 1, 0.0f);
        c.cells = scratch.data() + 1;
        for (const Polygon& p : polygons)
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                Edge(p[j] - Point{c.x0, boxY0}, p[i] - Point{c.x0, boxY0});
    }

    // A cell holds the change in coverage at that column, so the running sum from the left gives
    // the pixel's winding weighted by area. The absolute value makes the direction of the outline
    // irrelevant.
    Coverage Finish(bool evenOdd)
    {
        for (int y = 0; y < c.h; ++y) {
            float* row = c.cells + static_cast<std::size_t>(y) * (c.w + 2);
            float sum = 0;
            for (int x = 0; x < c.w; ++x) {
                sum += row[x];
                float v = std::abs(sum);
                if (evenOdd) {
                    // Folds the winding so that even values count as outside: 1 stays 1, 2 becomes
                    // 0, and 1.5 becomes 0.5. That keeps the edges of holes as smooth as the outer
                    // ones.
                    v = std::fmod(v, 2.0f);
                    if (v > 1) v = 2 - v;
                } else {
                    v = std::min(v, 1.0f);
                }
                row[x] = v;
            }
        }
        return c;
    }

private:
    // Cuts an edge at the box's left and right sides; what lies beyond is pressed onto them,
    // where it still counts for the winding of the row.
    void Edge(Point a, Point b)
    {
        const double right = c.w;
        for (double side : {0.0, right}) {
            // The comparisons are strict, so a piece that ends exactly on a side is not cut there
            // again and the recursion comes to an end.
            if ((a.x < side && b.x > side) || (a.x > side && b.x < side)) {
                const Point m = a + (b - a) * ((side - a.x) / (b.x - a.x));
                Edge(a, {side, m.y});
                Edge({side, m.y}, b);
                return;
            }
        }
        a.x = std::clamp(a.x, 0.0, right);
        b.x = std::clamp(b.x, 0.0, right);
        Line(a, b);
    }

    void Line(Point p0, Point p1)
    {
        // A level edge changes no row's winding, and its slope would be a division by zero.
        if (std::abs(p0.y - p1.y) <= 1e-12) return;
        double dir = 1;
        if (p0.y > p1.y) {
            // Edges are walked downwards. One that ran upwards has its ends exchanged and counts
            // negatively, so the two sides of a shape cancel to the right of it.
            std::swap(p0, p1);
            dir = -1;
        }
        const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
        double x = p0.x;
        // The edge begins above the box, so its x is moved on to where it meets row 0. With dxdy
        // 0.5 and a start at y = -2, x grows by 1.
        if (p0.y < 0) x -= p0.y * dxdy;
        // Rows count from the shape's box; those above the band are stepped through unwritten,
        // so that x arrives at the band's first row as it would in a whole drawing.
        const int first = c.y0 - boxY0, last = first + c.h;
        const int yStart = std::max(0, static_cast<int>(std::floor(p0.y)));
        const int yEnd = std::min(last, static_cast<int>(std::ceil(p1.y)));
        if (yEnd <= first) return;
        // Two spare cells follow the visible ones. An edge pressed onto the right side writes at
        // columns w and w + 1, which would otherwise fall into the next row.
        const int stride = c.w + 2;
        for (int y = yStart; y < yEnd; ++y) {
            // The part of this row's height that the edge crosses: 1 in the middle of the edge,
            // and a fraction in its first and last rows.
            const double dy = std::min(static_cast<double>(y + 1), p1.y) - std::max(static_cast<double>(y), p0.y);
            const double xNext = x + dxdy * dy;
            if (y < first) {
                x = xNext;
                continue;
            }
            float* row = c.cells + static_cast<std::size_t>(y - first) * stride;
            const double d = dy * dir;
            const double xa = std::min(x, xNext), xb = std::max(x, xNext);
            const double xaFloor = std::floor(xa);
            const int xai = static_cast<int>(xaFloor);
            const double xbCeil = std::ceil(xb);
            const int xbi = static_cast<int>(xbCeil);
            // The edge stays within one pixel column in this row. An upright edge at x = 2.25 over
            // the full height adds 0.75 to cell 2 and 0.25 to cell 3, so the running sum is 0.75
            // in the pixel it cuts and 1 from there on.
            if (xbi <= xai + 1) {
                const double xmf = 0.5 * (x + xNext) - xaFloor;
                row[xai] += static_cast<float>(d - d * xmf);
                row[xai + 1] += static_cast<float>(d * xmf);
            } else {
                // The edge crosses several columns, `s` being the height it gains in each. From x
                // = 0.5 to 1.5 the cells get 0.125, 0.75 and 0.125, which sum up to coverages of
                // 0.125, 0.875 and 1.
                const double s = 1 / (xb - xa);
                const double xaf = xa - xaFloor;
                // The small triangle that the edge leaves covered in the first pixel; `am` is its
                // counterpart in the last. The shares of all the cells add up to d, so beyond the
                // edge the winding is exact.
                const double a0 = 0.5 * s * (1 - xaf) * (1 - xaf);
                const double xbf = xb - xbCeil + 1;
                const double am = 0.5 * s * xbf * xbf;
                row[xai] += static_cast<float>(d * a0);
                if (xbi == xai + 2) {
                    row[xai + 1] += static_cast<float>(d * (1 - a0 - am));
                } else {
                    // With three or more columns the pixels in between each gain the same share.
                    // The second and the last but one take what is needed for the total to come
                    // out at d.
                    const double a1 = s * (1.5 - xaf);
                    row[xai + 1] += static_cast<float>(d * (a1 - a0));
                    for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += static_cast<float>(d * s);
                    const double a2 = a1 + (xbi - xai - 3) * s;
                    row[xbi - 1] += static_cast<float>(d * (1 - a2 - am));
                }
                row[xbi] += static_cast<float>(d * am);
            }
            x = xNext;
        }
    }

    Coverage c;
    int boxY0 = 0;
};

// ---- painting ----------------------------------------------------------------------------------

// Premultiplied RGBA, top row first: the rows of a band, the canvas's row `top` first.
struct Layer {
    // `top` is what turns a canvas row into a row of this layer: canvas row 70 of a band starting
    // at 64 is stored as row 6.
    int w = 0, h = 0, top = 0;
    std::vector<glm::vec4> px;
    Layer(int width, Rows rows)
        : w(width), h(rows.count()), top(rows.top), px(static_cast<std::size_t>(width) * rows.count(), glm::vec4(0.0f))
    {
    }
};

using Mask = std::vector<float>; // the band's size, as its layers; a null Mask* clips nothing

// The bounds of a shape's outline in user space, without its stroke. Gradients and patterns given
// in fractions of the shape are measured against it, for the stroke paint as well.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// What a fill or stroke puts on a pixel. `kind` decides which of the other members hold something,
// and the opacity is already multiplied into the colours, so At needs nothing beyond the device
// position.
struct Paint {
    enum class Kind { None, Colour, Gradient, Pattern } kind = Kind::None;
    glm::vec4 colour{0.0f}; // premultiplied
    // Gradient: device point to the gradient's 0..1 axis.
    Affine toAxis;
    std::vector<std::pair<double, glm::vec4>> stops; // offset, premultiplied colour
    std::vector<glm::vec4> ramp;                     // the stops, sampled finely along the axis

    // Must run after the stops are complete and before At. It needs at least one stop, and offsets
    // that do not decrease, because it takes the first stop at or beyond t.
    void MakeRamp()
    {
        ramp.resize(1024);
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            const double t = static_cast<double>(i) / (ramp.size() - 1);
            glm::vec4 c = stops.back().second;
            // Before the first stop its colour holds on, and after the last stop the last colour
            // does, which is the "pad" way of spreading.
            if (t <= stops.front().first) {
                c = stops.front().second;
            } else {
                for (std::size_t k = 1; k < stops.size(); ++k)
                    if (t <= stops[k].first) {
                        const double span = stops[k].first - stops[k - 1].first;
                        // Two stops at the same offset make a sharp change of colour. The span is
                        // then 0, and taking 1 avoids dividing by it.
                        const float u = static_cast<float>(span > 0 ? (t - stops[k - 1].first) / span : 1);
                        c = stops[k - 1].second * (1 - u) + stops[k].second * u;
                        break;
                    }
            }
            ramp[i] = c;
        }
    }
    // Pattern: device point to tile pixels.
    std::shared_ptr<Layer> tile;
    // The tile's own corner is mapped to pixel 0, 0, and positions beyond the tile are wrapped by
    // At.
    Affine toTile;

    glm::vec4 At(double x, double y) const
    {
        switch (kind) {
        case Kind::Colour: return colour;
        case Kind::Gradient: {
            // Only the x row of the map is evaluated, since a linear gradient depends on one
            // coordinate. The clamp also keeps the index into the ramp within its 1024 entries.
            const double t = std::clamp(toAxis.a * x + toAxis.c * y + toAxis.e, 0.0, 1.0);
            return ramp[static_cast<std::size_t>(std::lround(t * (ramp.size() - 1)))];
        }
        case Kind::Pattern: {
            const Point q = toTile.Apply({x, y});
            // Texels have their centres at half pixels, so half is taken off before splitting into
            // whole and fraction. A position of 3.5 then hits texel 3 exactly and blends in none
            // of its neighbour.
            const double fx = q.x - 0.5, fy = q.y - 0.5;
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            const float ux = static_cast<float>(fx - ix), uy = static_cast<float>(fy - iy);
            auto texel = [&](int tx, int ty) {
                // The tile repeats without end in both directions, and blending across its edge
                // takes the far side. The remainder is negative for negative positions, so in a
                // tile of width 10, -1 is first -1 and then 9.
                tx %= tile->w, ty %= tile->h;
                if (tx < 0) tx += tile->w;
                if (ty < 0) ty += tile->h;
                return tile->px[static_cast<std::size_t>(ty) * tile->w + tx];
            };
            return (texel(ix, iy) * (1 - ux) + texel(ix + 1, iy) * ux) * (1 - uy) +
                   (texel(ix, iy + 1) * (1 - ux) + texel(ix + 1, iy + 1) * ux) * uy;
        }
        case Kind::None: break;
        }
        return glm::vec4(0.0f);
    }
};

// Lays a paint over the target through the coverage, opacity and clip, which are simply
// multiplied. The coverage must lie within the target's rows, and the clip, if given, must have
// the target's size, because one index serves both.
void Composite(Layer& target, const Coverage& cov, const Paint& paint, float opacity, const Mask* clip)
{
    const bool flat = paint.kind == Paint::Kind::Colour;
    for (int y = cov.y0; y < cov.y0 + cov.h; ++y) {
        const float* row = cov.cells + static_cast<std::size_t>(y - cov.y0) * (cov.w + 2);
        const std::size_t line = static_cast<std::size_t>(y - target.top) * target.w;
        for (int x = cov.x0; x < cov.x0 + cov.w; ++x) {
            float a = row[x - cov.x0] * opacity;
            if (clip) a *= (*clip)[line + x];
            if (a <= 0) continue;
            // Colours are looked up at the pixel's centre. Being premultiplied, all four channels
            // scale by the same factor.
            const glm::vec4 src = (flat ? paint.colour : paint.At(x + 0.5, y + 0.5)) * a;
            glm::vec4& dst = target.px[line + x];
            // The usual "over" blend of premultiplied colours: half-covering black (alpha 0.5) on
            // opaque white leaves 0.5 of the white and an alpha of 1.
            dst = src + dst * (1 - src.a);
        }
    }
}

// ---- the drawing ---------------------------------------------------------------------------------

struct Style {
    // The paints are kept as text and parsed when a shape uses them, because a gradient or pattern
    // depends on that shape's box and transform.
    std::string fill = "#000000";
    std::string stroke = "none";
    double fillOpacity = 1, strokeOpacity = 1;
    // Two rules, since the same shape may be filled by one and used as a clip by the other.
    bool fillEvenOdd = false, clipEvenOdd = false;
    StrokeStyle line;
};

// Walks the element tree once for each band and paints it into a layer. The first walk also notes
// the rows each element reaches, so later walks can pass over those that miss their band. It keeps
// references to the tree and the error text, which must outlive it.
class Drawing {
public:
    Drawing(const Node& root, std::string& error) : root(root), error(error) { Index(root); }

    // Reads the drawing's size and viewBox; false with the error when it cannot be drawn.
    bool Begin()
    {
        if (root.tag != "svg") return Fail("the top element is <" + root.tag + ">, not <svg>");
        double w = 0, h = 0;
        const std::string* ws = root.Attr("width");
        const std::string* hs = root.Attr("height");
        std::vector<double> box;
        if (const std::string* vb = root.Attr("viewBox"); vb && (!ReadNumbers(*vb, box) || box.size() != 4 || box[2] <= 0 || box[3] <= 0))
            return Fail("viewBox \"" + *vb + "\" is not four numbers with a positive width and height");
        if (ws && !ReadLength(*ws, w)) return Fail("width \"" + *ws + "\" is not a length in pixels");
        if (hs && !ReadLength(*hs, h)) return Fail("height \"" + *hs + "\" is not a length in pixels");
        // A missing width or height is taken from the viewBox. If that is missing as well the size
        // stays 0 and the check below refuses the drawing.
        if (!ws && box.size() == 4) w = box[2];
        if (!hs && box.size() == 4) h = box[3];
        const int W = static_cast<int>(std::lround(w)), H = static_cast<int>(std::lround(h));
        if (W <= 0 || H <= 0 || W > MAX_SIDE || H > MAX_SIDE || static_cast<long>(W) * H > MAX_AREA)
            return Fail("the drawing must have a width and height from 1 to " + std::to_string(MAX_SIDE) + " pixels and at most " +
                        std::to_string(MAX_AREA) + " pixels in all, it has " +
                        std::to_string(W) + " x " + std::to_string(H));
        canvasW = W;
        canvasH = H;
        return ViewBox(root, W, H, view);
    }

    int width() const { return canvasW; }
    int height() const { return canvasH; }

    // The rows `rows` of the drawing, premultiplied, top row first; false with the error. Every
    // band walks the whole drawing, so a fault shows in the first band drawn.
    bool DrawRows(Rows rows, Layer& out)
    {
        band = rows;
        // The numbering of elements starts again for each band. It has to run exactly as in the
        // first walk, since the recorded reaches are found by it.
        nextReach = 0;
        open.clear();
        out = Layer(canvasW, rows);
        Style style;
        if (!Children(root, view, style, out, nullptr, 0)) return false;
        // Set only after a whole walk succeeded: from then on the list is complete and is no
        // longer added to.
        recorded = true;
        return true;
    }

private:
    bool Fail(const std::string& what)
    {
        // An error already there is kept, so a caller may report on top of a more exact message
        // from further in without losing it.
        if (error.empty()) error = what;
        return false;
    }
    bool FailAt(const Node& n, const std::string& what)
    {
        if (error.empty()) error = "line " + std::to_string(n.line) + ": <" + n.tag + ">: " + what;
        return false;
    }

    // The viewBox of `n` fitted into a viewport of w × h by its preserveAspectRatio.
    bool ViewBox(const Node& n, double w, double h, Affine& out)
    {
        out = Affine{};
        const std::string* vb = n.Attr("viewBox");
        if (!vb) return true;
        std::vector<double> box;
        if (!ReadNumbers(*vb, box) || box.size() != 4 || box[2] <= 0 || box[3] <= 0)
            return FailAt(n, "viewBox \"" + *vb + "\" is not four numbers with a positive width and height");
        // For a viewBox of 0 0 100 50 in a space of 200 x 200 the factors are 2 and 4. "meet"
        // takes 2, so the picture is 100 high, and "Mid" puts 50 above it; "slice" takes 4 and
        // lets the sides run over.
        double sx = w / box[2], sy = h / box[3];
        double tx = 0, ty = 0;
        const std::string par = n.Attr("preserveAspectRatio") ? *n.Attr("preserveAspectRatio") : "xMidYMid meet";
        if (par != "none") {
            const bool slice = par.find("slice") != std::string::npos;
            const std::string align = par.substr(0, par.find(' '));
            // An alignment is exactly eight characters, such as xMidYMax. Checking the length
            // first makes the fixed positions below valid to read.
            if (align.size() != 8 || align[0] != 'x' || align[4] != 'Y')
                return FailAt(n, "preserveAspectRatio \"" + par + "\" cannot be read");
            auto where = [](const std::string& a) { return a == "Min" ? 0.0 : a == "Mid" ? 0.5 : a == "Max" ? 1.0 : -1.0; };
            const double ax = where(align.substr(1, 3)), ay = where(align.substr(5, 3));
            if (ax < 0 || ay < 0) return FailAt(n, "preserveAspectRatio \"" + par + "\" cannot be read");
            const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
            tx = (w - box[2] * s) * ax;
            ty = (h - box[3] * s) * ay;
            sx = sy = s;
        }
        // The viewBox's own corner is scaled and taken off, so that it lands on the viewport's
        // corner before the alignment's shift is added.
        out = {sx, 0, 0, sy, tx - box[0] * sx, ty - box[1] * sy};
        return true;
    }

    void Index(const Node& n)
    {
        // The first element with an id keeps it, as emplace does not replace an entry. Elements
        // inside <defs> are indexed too, which is what makes them reachable.
        if (const std::string* id = n.Attr("id")) ids.emplace(*id, &n);
        for (const auto& c : n.children) Index(*c);
    }

    // Takes the forms url(#id) and #id alike, as paints and clips write the one and href the
    // other. The node returned belongs to the tree; null means that the error has been set.
    const Node* Reference(const Node& n, const std::string& url)
    {
        std::string id = url;
        if (id.rfind("url(", 0) == 0 && id.back() == ')') id = id.substr(4, id.size() - 5);
        if (!id.empty() && id[0] == '#') id = id.substr(1);
        auto it = ids.find(id);
        if (it == ids.end()) {
            FailAt(n, "refers to \"" + url + "\", and no element has that id");
            return nullptr;
        }
        return it->second;
    }

    // The presentation attributes (and a style="..." list) of `n` over what it inherits.
    bool ApplyStyle(const Node& n, Style& s, double& opacity)
    {
        // The entries of style="..." are put behind the attributes and handled by the same loop,
        // so they win over an attribute of the same name.
        std::vector<std::pair<std::string, std::string>> props = n.attributes;
        if (const std::string* style = n.Attr("style")) {
            std::size_t i = 0;
            while (i < style->size()) {
                std::size_t semi = style->find(';', i);
                if (semi == std::string::npos) semi = style->size();
                const std::string item = style->substr(i, semi - i);
                const std::size_t colon = item.find(':');
                if (colon != std::string::npos) {
                    auto trim = [](std::string t) {
                        while (!t.empty() && IsSpace(t.back())) t.pop_back();
                        while (!t.empty() && IsSpace(t.front())) t.erase(t.begin());
                        return t;
                    };
                    props.emplace_back(trim(item.substr(0, colon)), trim(item.substr(colon + 1)));
                }
                i = semi + 1;
            }
        }
        // Properties that are not listed pass without effect, which lets ids, coordinates and the
        // like go by. Those that would change the picture in a way not drawn here are refused
        // further down.
        for (const auto& prop : props) {
            const std::string& key = prop.first;
            const std::string& value = prop.second;
            double v = 0;
            // Limits the value to the range after reading it, so an opacity of 1.5 counts as 1. It
            // goes through ReadLength, which also accepts "50%" as 0.5.
            auto number = [&](double lo, double hi) {
                if (!ReadLength(value, v)) return FailAt(n, key + " \"" + value + "\" is not a number");
                v = std::clamp(v, lo, hi);
                return true;
            };
            if (key == "fill") s.fill = value;
            else if (key == "stroke") s.stroke = value;
            else if (key == "fill-opacity") { if (!number(0, 1)) return false; s.fillOpacity = v; }
            else if (key == "stroke-opacity") { if (!number(0, 1)) return false; s.strokeOpacity = v; }
            else if (key == "opacity") { if (!number(0, 1)) return false; opacity = v; }
            else if (key == "stroke-width") { if (!number(0, 1e6)) return false; s.line.width = v; }
            else if (key == "stroke-miterlimit") { if (!number(1, 1e6)) return false; s.line.miterLimit = v; }
            else if (key == "stroke-dashoffset") { if (!ReadLength(value, v)) return FailAt(n, key + " is not a number"); s.line.dashOffset = v; }
            else if (key == "fill-rule" || key == "clip-rule") {
                if (value != "nonzero" && value != "evenodd") return FailAt(n, key + " \"" + value + "\" is neither nonzero nor evenodd");
                (key == "fill-rule" ? s.fillEvenOdd : s.clipEvenOdd) = value == "evenodd";
            } else if (key == "stroke-linecap") {
                if (value == "butt") s.line.cap = Cap::Butt;
                else if (value == "round") s.line.cap = Cap::Round;
                else if (value == "square") s.line.cap = Cap::Square;
                else return FailAt(n, "stroke-linecap \"" + value + "\" is not butt, round or square");
            } else if (key == "stroke-linejoin") {
                if (value == "miter") s.line.join = Join::Miter;
                else if (value == "round") s.line.join = Join::Round;
                else if (value == "bevel") s.line.join = Join::Bevel;
                else return FailAt(n, "stroke-linejoin \"" + value + "\" is not miter, round or bevel");
            } else if (key == "stroke-dasharray") {
                // The list may have been inherited, and ReadNumbers appends, so the old one is
                // removed first. "none" leaves it empty, which means a solid line.
                s.line.dash.clear();
                if (value != "none") {
                    if (!ReadNumbers(value, s.line.dash)) return FailAt(n, "stroke-dasharray \"" + value + "\" is not a list of numbers");
                    for (double d : s.line.dash)
                        if (d < 0) return FailAt(n, "stroke-dasharray has a negative length");
                    // An odd list is repeated once to keep dashes and gaps alternating: "5 2 1"
                    // becomes 5 2 1 5 2 1, so the second 5 is a gap.
                    if (s.line.dash.size() % 2) {
                        const std::vector<double> once = s.line.dash;
                        s.line.dash.insert(s.line.dash.end(), once.begin(), once.end());
                    }
                }
            } else if (key == "mask" || key == "filter") {
                return FailAt(n, key + " is not drawn by the game's picture reader");
            }
        }
        return true;
    }

    // Turns a fill or stroke value into a Paint for one shape. `out` is reset first, so the same
    // Paint can serve fill and stroke in turn, and a kind of None after success means there is
    // nothing to paint.
    bool ReadPaint(const Node& n, const std::string& value, double opacity, const Box& box, const Affine& ctm, Paint& out, int depth)
    {
        out = Paint{};
        if (value == "none") return true;
        if (value.rfind("url(", 0) == 0) {
            const Node* ref = Reference(n, value);
            if (!ref) return false;
            if (ref->tag == "linearGradient") return Gradient(*ref, opacity, box, ctm, out);
            if (ref->tag == "pattern") return Pattern(*ref, opacity, box, ctm, out, depth);
            return FailAt(n, "paint \"" + value + "\" is a <" + ref->tag + ">; the game's pictures paint with colours, linear gradients and patterns");
        }
        Colour c;
        if (!ReadColour(value, c)) return FailAt(n, "\"" + value + "\" is not a colour");
        const float a = static_cast<float>(c.a * opacity);
        out.kind = Paint::Kind::Colour;
        // Opacity and alpha are folded into the colour once here, so painting need not know about
        // them: red at opacity 0.5 becomes 0.5, 0, 0, 0.5.
        out.colour = {c.r * a, c.g * a, c.b * a, a};
        return true;
    }

    // Lengths of a gradient or pattern in its units: fractions of the box, or user space.
    static Affine Units(const Node& n, const char* attribute, bool boxByDefault, const Box& box)
    {
        const std::string* u = n.Attr(attribute);
        const bool onBox = u ? *u == "objectBoundingBox" : boxByDefault;
        // With a box at 10, 20 of size 100 x 50, the fraction 0.5, 0.5 becomes the point 60, 45.
        // In user space the numbers are used as they are.
        return onBox ? Affine{box.w, 0, 0, box.h, box.x, box.y} : Affine{};
    }

    bool Gradient(const Node& g, double opacity, const Box& box, const Affine& ctm, Paint& out)
    {
        auto length = [&](const char* key, double fallback, double& v) {
            const std::string* s = g.Attr(key);
            v = fallback;
            // A missing attribute keeps the fallback and counts as success. FailAt returns false,
            // so the chain both reports the fault and yields the result.
            return !s || ReadLength(*s, v) || FailAt(g, std::string(key) + " \"" + *s + "\" is not a number");
        };
        double x1, y1, x2, y2;
        if (!length("x1", 0, x1) || !length("y1", 0, y1) || !length("x2", 1, x2) || !length("y2", 0, y2)) return false;
        if (const std::string* s = g.Attr("spreadMethod"); s && *s != "pad") return FailAt(g, "spreadMethod \"" + *s + "\" is not drawn (only pad)");
        Affine transform;
        if (const std::string* t = g.Attr("gradientTransform"); t && !ReadTransform(*t, transform, error)) return FailAt(g, error);
        for (const auto& stop : g.children) {
            if (stop->tag != "stop") continue;
            Style s;
            double stopOpacity = 1, offset = 0;
            std::string colour = "#000000";
            if (const std::string* o = stop->Attr("offset"); o && !ReadLength(*o, offset)) return FailAt(*stop, "offset \"" + *o + "\" is not a number");
            auto take = [&](const std::string& key, const std::string& value) {
                if (key == "stop-color") colour = value;
                if (key == "stop-opacity") ReadLength(value, stopOpacity);
            };
            for (const auto& [key, value] : stop->attributes) take(key, value);
            if (const std::string* st = stop->Attr("style")) {
                std::size_t i = 0;
                while (i < st->size()) {
                    std::size_t semi = st->find(';', i);
                    if (semi == std::string::npos) semi = st->size();
                    const std::string item = st->substr(i, semi - i);
                    const std::size_t colon = item.find(':');
                    if (colon != std::string::npos) {
                        std::string key = item.substr(0, colon), value = item.substr(colon + 1);
                        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
                        value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
                        take(key, value);
                    }
                    i = semi + 1;
                }
            }
            Colour c;
            if (!ReadColour(colour, c)) return FailAt(*stop, "stop-color \"" + colour + "\" is not a colour");
            const float a = static_cast<float>(c.a * std::clamp(stopOpacity, 0.0, 1.0) * opacity);
            // Offsets may not go backwards: a stop at 0.3 after one at 0.5 is moved to 0.5.
            // MakeRamp depends on this order.
            offset = std::clamp(offset, out.stops.empty() ? 0.0 : out.stops.back().first, 1.0);
            out.stops.emplace_back(offset, glm::vec4(c.r * a, c.g * a, c.b * a, a));
        }
        if (out.stops.empty()) return true; // no stops: painted as none
        // Device point -> gradient space -> position along the axis from (x1, y1) to (x2, y2).
        const Affine toDevice = ctm.Then(Units(g, "gradientUnits", true, box)).Then(transform);
        const Point d{x2 - x1, y2 - y1};
        const double len2 = glm::dot(d, d);
        // With both ends of the axis in one place there is no direction to project on, and the
        // length would be divided by. The last stop's colour fills the shape.
        if (len2 <= 0) {
            out.kind = Paint::Kind::Colour;
            out.colour = out.stops.back().second;
            return true;
        }
        // Projects a point on the axis, giving 0 at the first end and 1 at the second. For an axis
        // from 0 to 10 the factor is 10 / 100, so x = 5 gives 0.5.
        const Affine axis{d.x / len2, 0, d.y / len2, 0, -(x1 * d.x + y1 * d.y) / len2, 0};
        out.kind = Paint::Kind::Gradient;
        out.toAxis = axis.Then(toDevice.Inverse());
        out.MakeRamp();
        return true;
    }

    // Draws the pattern's content once into a tile of its own and leaves the repeating to
    // Paint::At. The ordinary element walk does the drawing, with the canvas size and band
    // switched to those of the tile in the meantime.
    bool Pattern(const Node& pat, double opacity, const Box& box, const Affine& ctm, Paint& out, int depth)
    {
        if (pat.Attr("viewBox") || (pat.Attr("patternContentUnits") && *pat.Attr("patternContentUnits") != "userSpaceOnUse"))
            return FailAt(pat, "only patterns of user-space content without a viewBox are drawn");
        double x = 0, y = 0, w = 0, h = 0;
        for (auto [key, v] : {std::pair{"x", &x}, std::pair{"y", &y}, std::pair{"width", &w}, std::pair{"height", &h}})
            if (const std::string* s = pat.Attr(key); s && !ReadLength(*s, *v)) return FailAt(pat, std::string(key) + " is not a number");
        const Affine units = Units(pat, "patternUnits", true, box);
        const Point origin = units.Apply({x, y});
        // The tile's size is turned from fractions of the shape into user units when needed; in
        // user space both factors are 1.
        w *= units.a;
        h *= units.d;
        if (w <= 0 || h <= 0) return true; // an empty tile paints nothing
        Affine transform;
        if (const std::string* t = pat.Attr("patternTransform"); t && !ReadTransform(*t, transform, error)) return FailAt(pat, error);
        const Affine toDevice = ctm.Then(transform);
        const double scale = toDevice.Scale();
        // The check also stops a pattern that paints with itself. Nested tiles would otherwise
        // recurse.
        if (inPattern) return FailAt(pat, "a pattern's content is painted with another pattern, which is not drawn");
        // A tile larger than the drawing shows no more than the drawing's size of it.
        const int tw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, std::max(canvasW, 1));
        // The tile gets as many pixels as it takes up on the canvas, rounded and at least 1. A
        // tile 7.6 pixels high is drawn with 8 rows, and the maps below stretch it back by the
        // same ratio.
        const int th = std::clamp(static_cast<int>(std::lround(h * scale)), 1, std::max(canvasH, 1));
        // The tile is drawn whole, whatever band of the drawing it paints.
        auto tile = std::make_shared<Layer>(tw, Rows{0, th});
        // The scale is taken from the rounded pixel size, not from the transform, so the content
        // fills the tile exactly and the repeats meet without a gap.
        const Affine tileSpace{tw / w, 0, 0, th / h, 0, 0};
        const int savedW = canvasW, savedH = canvasH;
        const Rows savedBand = band;
        canvasW = tw;
        canvasH = th;
        band = {0, th};
        Style style;
        inPattern = true;
        const bool drawn = Children(pat, tileSpace, style, *tile, nullptr, depth + 1);
        // The flag, canvas size and band are put back before the result is looked at, so a failed
        // tile leaves the members as they were too.
        inPattern = false;
        canvasW = savedW;
        canvasH = savedH;
        band = savedBand;
        if (!drawn) return false;
        if (opacity < 1)
            for (glm::vec4& p : tile->px) p *= static_cast<float>(opacity);
        out.kind = Paint::Kind::Pattern;
        out.tile = tile;
        // Device point -> pattern space -> tile pixels.
        out.toTile = Affine{tw / w, 0, 0, th / h, -origin.x * tw / w, -origin.y * th / h}.Then(toDevice.Inverse());
        return true;
    }

    // Children are painted in document order, later ones over earlier ones, and the first failure
    // ends the walk.
    bool Children(const Node& n, const Affine& ctm, const Style& style, Layer& target, const Mask* clip, int depth)
    {
        for (const auto& child : n.children)
            if (!Element(*child, ctm, style, target, clip, depth + 1)) return false;
        return true;
    }

    // The coverage of a clip path's shapes, united, as a canvas-sized mask.
    bool ClipMask(const Node& n, const Node& clipPath, const Affine& ctm, Mask& mask, int depth)
    {
        if (clipPath.tag != "clipPath") return FailAt(n, "clip-path refers to a <" + clipPath.tag + ">, not a <clipPath>");
        if (const std::string* u = clipPath.Attr("clipPathUnits"); u && *u != "userSpaceOnUse")
            return FailAt(clipPath, "only clipPathUnits=\"userSpaceOnUse\" is drawn");
        // Clip shapes are placed in the coordinates of the element that is clipped, after its own
        // transform, with the clip path's transform inside that.
        Affine m = ctm;
        if (const std::string* t = clipPath.Attr("transform")) {
            Affine own;
            if (!ReadTransform(*t, own, error)) return FailAt(clipPath, error);
            m = m.Then(own);
        }
        Style base;
        double unused = 1;
        if (!ApplyStyle(clipPath, base, unused)) return false;
        mask.assign(static_cast<std::size_t>(canvasW) * band.count(), 0.0f);
        // A work list in place of recursion: a <use> adds its target to the end of it. The order
        // does not matter, because uniting coverage gives the same result either way round.
        std::vector<std::pair<const Node*, Affine>> shapes;
        for (const auto& c : clipPath.children) shapes.emplace_back(c.get(), m);
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Node& shape = *shapes[k].first;
            Affine sm = shapes[k].second;
            if (const std::string* t = shape.Attr("transform")) {
                Affine own;
                if (!ReadTransform(*t, own, error)) return FailAt(shape, error);
                sm = sm.Then(own);
            }
            if (shape.tag == "use") {
                const std::string* href = shape.Attr("href") ? shape.Attr("href") : shape.Attr("xlink:href");
                if (!href) return FailAt(shape, "has no href");
                const Node* ref = Reference(shape, *href);
                if (!ref || depth > MAX_DEPTH) return ref ? FailAt(shape, "refers too deep") : false;
                double ux = 0, uy = 0;
                if (const std::string* s = shape.Attr("x")) ReadLength(*s, ux);
                if (const std::string* s = shape.Attr("y")) ReadLength(*s, uy);
                shapes.emplace_back(ref, sm.Then(Affine{1, 0, 0, 1, ux, uy}));
                // Counts the references followed, so a <use> that leads back to itself runs into
                // the depth limit and does not lengthen the list for ever.
                ++depth;
                continue;
            }
            Style s = base;
            double o = 1;
            if (!ApplyStyle(shape, s, o)) return false;
            Path path;
            bool isShape = false;
            if (!ShapePath(shape, sm, path, isShape)) return false;
            if (!isShape) continue;
            std::vector<Polygon> device = ToDevice(path, sm);
            Coverage cov = Rasteriser(device, canvasW, canvasH, band, scratch).Finish(s.clipEvenOdd);
            for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
                for (int x = cov.x0; x < cov.x0 + cov.w; ++x) {
                    float& v = mask[static_cast<std::size_t>(y - band.top) * canvasW + x];
                    const float c = cov.At(x, y);
                    // Unites two coverages as if they were independent: 0.5 and 0.5 make 0.75. The
                    // result stays within 0 and 1, and a pixel fully inside one shape stays at 1.
                    v = v + c - v * c;
                }
        }
        return true;
    }

    static std::vector<Polygon> ToDevice(const Path& path, const Affine& m)
    {
        std::vector<Polygon> out;
        for (const Subpath& s : path) {
            // A single point encloses no area, so it is of no use for filling. Strokes are built
            // from the untransformed path and still see it.
            if (s.points.size() < 2) continue;
            Polygon p;
            p.reserve(s.points.size());
            for (const Point& q : s.points) p.push_back(m.Apply(q));
            out.push_back(std::move(p));
        }
        return out;
    }

    // The outline of a basic shape or path in user space; isShape is false for other elements.
    bool ShapePath(const Node& n, const Affine& ctm, Path& path, bool& isShape)
    {
        // The tolerance is meant in device pixels while the outline is built in user units, so it
        // is divided by the scale: at a scale of 4 it is 0.0025. The lower bound keeps a collapsed
        // transform from dividing by zero.
        const double tol = FLATNESS / std::max(ctm.Scale(), 1e-9);
        PathBuilder b(tol);
        isShape = true;
        // A missing attribute reads as 0 and is no error, so a <circle> without cx stands at x =
        // 0.
        auto num = [&](const char* key, double& v) {
            v = 0;
            const std::string* s = n.Attr(key);
            return !s || ReadLength(*s, v) || FailAt(n, std::string(key) + " \"" + *s + "\" is not a number");
        };
        if (n.tag == "path") {
            const std::string* d = n.Attr("d");
            if (d && !ReadPathData(*d, b, error)) return FailAt(n, error);
        } else if (n.tag == "rect") {
            double x, y, w, h, rx, ry;
            if (!num("x", x) || !num("y", y) || !num("width", w) || !num("height", h) || !num("rx", rx) || !num("ry", ry)) return false;
            // A rectangle without width or height is not painted, and this is no error. The
            // callers treat it like an element that is no shape.
            if (w <= 0 || h <= 0) {
                isShape = false;
                return true;
            }
            // One corner radius given alone counts for both directions. They are then held to half
            // the sides, where the corners meet: a rectangle 10 high has corners of at most 5.
            if (!n.Attr("rx")) rx = ry;
            if (!n.Attr("ry")) ry = rx;
            rx = std::min(std::max(rx, 0.0), w / 2);
            ry = std::min(std::max(ry, 0.0), h / 2);
            if (rx <= 0 || ry <= 0) {
                b.MoveTo({x, y});
                b.LineTo({x + w, y});
                b.LineTo({x + w, y + h});
                b.LineTo({x, y + h});
            } else {
                // Four quarter turns, starting at the top of the upper right corner and going
                // clockwise on the screen. Only the first moves the pen; the others connect with
                // straight sides, and the close draws the top one.
                b.Arc({x + w - rx, y + ry}, {rx, ry}, 0, -PI / 2, PI / 2, true);
                b.Arc({x + w - rx, y + h - ry}, {rx, ry}, 0, 0, PI / 2, false);
                b.Arc({x + rx, y + h - ry}, {rx, ry}, 0, PI / 2, PI / 2, false);
                b.Arc({x + rx, y + ry}, {rx, ry}, 0, PI, PI / 2, false);
            }
            b.Close();
        } else if (n.tag == "circle" || n.tag == "ellipse") {
            double cx, cy, rx, ry;
            if (!num("cx", cx) || !num("cy", cy)) return false;
            if (n.tag == "circle") {
                if (!num("r", rx)) return false;
                ry = rx;
            } else if (!num("rx", rx) || !num("ry", ry)) {
                return false;
            }
            if (rx <= 0 || ry <= 0) {
                isShape = false;
                return true;
            }
            // A full turn comes back to its first point, which the stroke code then drops as a
            // repeat, so the circle's seam gets a join like any other point.
            b.Arc({cx, cy}, {rx, ry}, 0, 0, 2 * PI, true);
            b.Close();
        } else if (n.tag == "line") {
            double x1, y1, x2, y2;
            if (!num("x1", x1) || !num("y1", y1) || !num("x2", x2) || !num("y2", y2)) return false;
            b.MoveTo({x1, y1});
            b.LineTo({x2, y2});
        } else if (n.tag == "polyline" || n.tag == "polygon") {
            std::vector<double> v;
            const std::string* points = n.Attr("points");
            if (points && !ReadNumbers(*points, v)) return FailAt(n, "points is not a list of numbers");
            // Points are taken in pairs, and a last number without a partner is left out.
            for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
                if (k == 0) b.MoveTo({v[0], v[1]});
                else b.LineTo({v[k], v[k + 1]});
            }
            if (n.tag == "polygon") b.Close();
        } else {
            isShape = false;
            return true;
        }
        path = b.Take();
        return true;
    }

    // Measures the flattened outline, so a curve counts by where it runs and not by its control
    // points. An outline without points gives an empty box at the origin.
    static Box BoundingBox(const Path& path)
    {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const Subpath& s : path)
            for (const Point& p : s.points) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        if (minX > maxX) return {};
        return {minX, minY, maxX - minX, maxY - minY};
    }

    // Each element of the drawing (outside patterns, whose tiles are drawn whole) in the order
    // the walk meets it, which is the same in every band: the rows its paint reaches, as the
    // first band found them, so that later bands pass over what does not reach them.
    struct Reach {
        // Starts inside out, so the first Add sets both ends. An element that paints nothing keeps
        // this state and counts as missing every band, and adding it to its parent changes
        // nothing.
        double top = 1e300, bottom = -1e300;
        std::size_t inside = 0; // elements within it, which come right after it
        // Rounded outwards to whole pixel rows before comparing, since a shape ending at 64.2
        // still colours part of row 64.
        bool Misses(Rows rows) const { return !(top <= bottom) || std::ceil(bottom) <= rows.top || std::floor(top) >= rows.bottom; }
        void Add(double t, double b)
        {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
    };

    bool Element(const Node& n, const Affine& parent, const Style& inherited, Layer& target, const Mask* parentClip, int depth)
    {
        // Definitions and descriptions paint nothing where they stand; they have an effect when
        // something refers to them. They are passed over before being numbered, so they have no
        // entry among the reaches.
        static const char* const skipped[] = {"defs", "clipPath", "linearGradient", "pattern", "title", "desc", "metadata", "stop"};
        for (const char* s : skipped)
            if (n.tag == s) return true;
        // Rows inside a tile are not rows of the canvas, so recording them would give false
        // reaches to the element being painted.
        if (inPattern) return DrawElement(n, parent, inherited, target, parentClip, depth);
        // An element that paints no row of this band changes none of its pixels: a layer
        // blended from nothing leaves what is under it as it was.
        const std::size_t mine = nextReach++;
        const bool known = mine < reaches.size();
        if (known && reaches[mine].Misses(band)) {
            // Moves the numbering past everything inside as well, so the next element finds its
            // own entry. If number 4 holds 3 elements, the next one is 8, just as in the first
            // walk.
            nextReach = mine + 1 + reaches[mine].inside;
            return true;
        }
        // In the first walk the numbers come in order, so the new entry lands at index `mine`. It
        // is addressed by index from here on, because the vector may grow and move while the
        // contents are drawn.
        if (!known) reaches.emplace_back();
        open.push_back(mine);
        const bool drawn = DrawElement(n, parent, inherited, target, parentClip, depth);
        open.pop_back();
        if (!known) {
            // All numbers given out since this element took its own belong to elements drawn
            // within it, including those reached through a <use>.
            reaches[mine].inside = nextReach - mine - 1;
            if (!open.empty()) reaches[open.back()].Add(reaches[mine].top, reaches[mine].bottom);
        }
        return drawn;
    }

    // Notes the rows a paint reaches for the element being drawn.
    void Reaches(const std::vector<Polygon>& device)
    {
        // Only the first walk records. The polygons are taken before clipping, so a reach can be
        // larger than what shows but not smaller, and no band misses an element it needs.
        if (recorded || inPattern || open.empty()) return;
        Reach& r = reaches[open.back()];
        for (const Polygon& p : device)
            for (const Point& q : p) r.Add(q.y, q.y);
    }

    // Handles what all drawn elements have in common: style, transform, clip and opacity, in that
    // order. What is special to a tag is left to Contents.
    bool DrawElement(const Node& n, const Affine& parent, const Style& inherited, Layer& target, const Mask* parentClip, int depth)
    {
        static const char* const drawn[] = {"g", "svg", "use", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
        if (std::none_of(std::begin(drawn), std::end(drawn), [&](const char* d) { return n.tag == d; }))
            return FailAt(n, "is not drawn by the game's picture reader (it draws path, rect, circle, ellipse, line, polyline, "
                             "polygon, g, svg and use, with clipPath, linearGradient and pattern)");
        if (depth > MAX_DEPTH) return FailAt(n, "is nested too deep (more than " + std::to_string(MAX_DEPTH) + " levels)");
        // A copy, so that changes made here hold for this element and what it contains, and not
        // for its siblings.
        Style style = inherited;
        // Begins at 1 for each element and is not part of Style, because opacity is not inherited:
        // it applies once to the finished element.
        double opacity = 1;
        if (!ApplyStyle(n, style, opacity)) return false;
        Affine ctm = parent;
        if (const std::string* t = n.Attr("transform")) {
            Affine own;
            if (!ReadTransform(*t, own, error)) return FailAt(n, error);
            ctm = ctm.Then(own);
        }
        // Points either to the parent's mask or to the local one below. The local one lives until
        // this call returns, which covers all the drawing done with it.
        const Mask* clip = parentClip;
        Mask own;
        if (const std::string* c = n.Attr("clip-path"); c && *c != "none") {
            const Node* clipPath = Reference(n, *c);
            if (!clipPath || !ClipMask(n, *clipPath, ctm, own, depth)) return false;
            // Nested clips multiply, so a pixel shows only where all of them let it through.
            if (parentClip)
                for (std::size_t k = 0; k < own.size(); ++k) own[k] *= (*parentClip)[k];
            clip = &own;
        }
        // Invisible, so the contents are not drawn. The style, transform and clip have been read
        // by then, so faults in those are still reported.
        if (opacity <= 0) return true;

        const bool group = n.tag == "g" || n.tag == "use" || n.tag == "svg";
        // With a single paint, opacity can go straight into the paint. With both, the fill would
        // show through the inner half of a translucent stroke, so they are first joined on a
        // layer.
        const bool bothPaints = style.fill != "none" && style.stroke != "none";
        // Group opacity blends the finished group, so the group is drawn apart first.
        if (opacity < 1 && (group || bothPaints)) {
            if (layers >= MAX_LAYERS) return FailAt(n, "group opacity is nested more than " + std::to_string(MAX_LAYERS) + " deep");
            Layer layer(canvasW, band);
            ++layers;
            // The layer is drawn without clip and at full opacity, because both are applied once
            // when it is blended. Clipping here too would count an edge pixel of 0.5 twice and
            // leave 0.25.
            const bool drawn = Contents(n, ctm, style, layer, nullptr, 1.0, depth);
            --layers;
            if (!drawn) return false;
            for (std::size_t k = 0; k < layer.px.size(); ++k) {
                float a = static_cast<float>(opacity);
                if (clip) a *= (*clip)[k];
                const glm::vec4 src = layer.px[k] * a;
                target.px[k] = src + target.px[k] * (1 - src.a);
            }
            return true;
        }
        return Contents(n, ctm, style, target, clip, opacity, depth);
    }

    bool Contents(const Node& n, const Affine& ctm, const Style& style, Layer& target, const Mask* clip, double opacity, int depth)
    {
        if (n.tag == "g") return Children(n, ctm, style, target, clip, depth);
        if (n.tag == "svg") {
            // A drawing inside the drawing: its viewport at x, y, its viewBox fitted into it, and
            // nothing of it drawn outside the viewport.
            double x = 0, y = 0, w = 0, h = 0;
            for (auto [key, v] : {std::pair{"x", &x}, std::pair{"y", &y}, std::pair{"width", &w}, std::pair{"height", &h}})
                if (const std::string* a = n.Attr(key); a && !ReadLength(*a, *v)) return FailAt(n, std::string(key) + " is not a length in pixels");
            if (!n.Attr("width") || !n.Attr("height")) return FailAt(n, "a drawing inside the drawing needs its width and height");
            if (w <= 0 || h <= 0) return true;
            Affine fit;
            if (!ViewBox(n, w, h, fit)) return false;
            Mask own;
            Path viewport;
            viewport.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
            Coverage cov = Rasteriser(ToDevice(viewport, ctm), canvasW, canvasH, band, scratch).Finish(false);
            own.assign(static_cast<std::size_t>(canvasW) * band.count(), 0.0f);
            for (int yy = cov.y0; yy < cov.y0 + cov.h; ++yy)
                for (int xx = cov.x0; xx < cov.x0 + cov.w; ++xx) {
                    const std::size_t k = static_cast<std::size_t>(yy - band.top) * canvasW + xx;
                    // The viewport's mask takes in the clip from outside, so the children need
                    // only this one. Pixels beyond the viewport keep the 0 they were given.
                    own[k] = cov.At(xx, yy) * (clip ? (*clip)[k] : 1.0f);
                }
            // From the inside out: the viewBox is fitted to the viewport's size, then moved to x,
            // y, then placed like any other content.
            return Children(n, ctm.Then(Affine{1, 0, 0, 1, x, y}).Then(fit), style, target, &own, depth);
        }
        if (n.tag == "use") {
            const std::string* href = n.Attr("href") ? n.Attr("href") : n.Attr("xlink:href");
            if (!href) return FailAt(n, "has no href");
            const Node* ref = Reference(n, *href);
            if (!ref) return false;
            double x = 0, y = 0;
            if (const std::string* s = n.Attr("x"); s && !ReadLength(*s, x)) return FailAt(n, "x is not a number");
            if (const std::string* s = n.Attr("y"); s && !ReadLength(*s, y)) return FailAt(n, "y is not a number");
            // The target is drawn as if it stood here: it inherits this element's style, not that
            // of the place where it is defined. Going one level deeper is what ends circular
            // references.
            return Element(*ref, ctm.Then(Affine{1, 0, 0, 1, x, y}), style, target, clip, depth + 1);
        }
        Path path;
        bool isShape = false;
        if (!ShapePath(n, ctm, path, isShape)) return false;
        if (!isShape || path.empty()) return true;
        const Box box = BoundingBox(path);
        const double tol = FLATNESS / std::max(ctm.Scale(), 1e-9);
        Paint paint;
        // The paint is made before the shape is rasterised, because drawing a pattern's tile uses
        // the same scratch cells and would overwrite the shape's coverage.
        if (!ReadPaint(n, style.fill, style.fillOpacity, box, ctm, paint, depth)) return false;
        // A <line> encloses nothing and has no fill, so only its stroke is drawn. The fill comes
        // first for other shapes, and the stroke lies over it.
        if (paint.kind != Paint::Kind::None && n.tag != "line") {
            const std::vector<Polygon> device = ToDevice(path, ctm);
            Reaches(device);
            Composite(target, Rasteriser(device, canvasW, canvasH, band, scratch).Finish(style.fillEvenOdd), paint,
                      static_cast<float>(opacity), clip);
        }
        if (!ReadPaint(n, style.stroke, style.strokeOpacity, box, ctm, paint, depth)) return false;
        if (paint.kind != Paint::Kind::None && style.line.width > 0) {
            std::vector<Polygon> outline;
            // The outline is made in user units and transformed afterwards. If the transform
            // mirrors, all the pieces turn over together, so they still agree in direction and the
            // nonzero rule unites them as before.
            Stroke(path, style.line, tol, outline);
            std::vector<Polygon> device;
            for (Polygon& p : outline) {
                for (Point& q : p) q = ctm.Apply(q);
                device.push_back(std::move(p));
            }
            Reaches(device);
            Composite(target, Rasteriser(device, canvasW, canvasH, band, scratch).Finish(false), paint, static_cast<float>(opacity), clip);
        }
        return true;
    }

    const Node& root;
    std::string& error;
    // Points into the tree, and filled once by the constructor.
    std::map<std::string, const Node*> ids;
    // The size of what is being drawn at the moment: the drawing itself, or a pattern's tile while
    // Pattern is at work.
    int canvasW = 0, canvasH = 0;
    Affine view;
    Rows band;
    // Indexed by the order in which the walk meets the elements, not by node: an element used
    // twice through <use> has an entry for each place, as each reaches other rows.
    std::vector<Reach> reaches;
    std::size_t nextReach = 0;
    bool recorded = false; // every element's reach is known
    std::vector<std::size_t> open; // the elements being drawn, innermost last
    // Shared by all rasterising, one shape at a time. It keeps its memory between shapes and
    // bands.
    std::vector<float> scratch;
    bool inPattern = false;
    // How many layers are open at present. It is lowered before a failure is passed on, so it
    // stays balanced.
    int layers = 0;
};

// std::round of a channel in [0, 255], without its call: v less its whole part is exact, so
// halves go up as they do there.
std::uint8_t RoundHalfUp(float v)
{
    // Needs a value that is not negative, since the cast cuts towards zero. 127.5 becomes 128 and
    // 127.49 becomes 127.
    const int whole = static_cast<int>(v);
    return static_cast<std::uint8_t>(v - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

} // namespace

// Lives on the heap, so the references that the Drawing keeps to the tree and to `why` stay valid
// when the SvgDrawing's owner changes. Members are destroyed from the last to the first, so the
// Drawing goes before the tree.
struct SvgDrawing::State {
    std::unique_ptr<Node> root;
    // The reason for a failure, without the file name, written by both the XML reader and the
    // Drawing.
    std::string why;
    std::unique_ptr<Drawing> drawing;
    std::shared_ptr<Texture2D> texture;
    std::string file;
    int bandRows = 1;
    int next = 0; // the first row not drawn yet
    bool failed = false;
};

SvgDrawing::SvgDrawing() : state(std::make_unique<State>()) {}
// Defined here because State is complete only in this file, and the unique_ptr needs the full type
// to delete it.
SvgDrawing::~SvgDrawing() = default;

std::unique_ptr<SvgDrawing> SvgDrawing::Begin(const std::vector<unsigned char>& bytes, const std::string& file, std::string& error,
                                              int bandRows)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SvgDrawing> d(new SvgDrawing());
    State& s = *d->state;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    s.root = XmlReader(text, s.why).Read();
    if (s.root) {
        s.drawing = std::make_unique<Drawing>(*s.root, s.why);
        // Dropping the Drawing on failure lets one test below handle both kinds of fault, bad XML
        // and a bad size.
        if (!s.drawing->Begin()) s.drawing.reset();
    }
    if (!s.drawing) {
        error = file + ": not a drawing the game can read (" + s.why + ")";
        return nullptr;
    }
    const int w = s.drawing->width(), h = s.drawing->height();
    // A drawing 1000 pixels wide gets bands of 16 rows, one 300 wide gets 54. The clamp gives at
    // least one row, and no more than the drawing has.
    s.bandRows = bandRows > 0 ? bandRows : static_cast<int>(std::clamp<long>(BAND_PIXELS / w, 1, h));
    s.file = file;
    s.texture = std::make_shared<Texture2D>(w, h);
    s.texture->name = file;
    return d;
}

int SvgDrawing::width() const { return state->texture->width(); }
int SvgDrawing::height() const { return state->texture->height(); }
int SvgDrawing::rowsDrawn() const { return state->next; }
// A failed drawing counts as done, so a loop that steps until done ends in either case. Step's
// result tells which it was.
bool SvgDrawing::done() const { return state->next >= height() || state->failed; }

bool SvgDrawing::Step()
{
    State& s = *state;
    // Calling on after the end is harmless: it repeats the outcome, true when the drawing is
    // complete and false when it failed.
    if (done()) return !s.failed;
    const Rows rows{s.next, std::min(s.next + s.bandRows, height())};
    Layer band(0, Rows{});
    if (!s.drawing->DrawRows(rows, band)) {
        s.failed = true;
        return false;
    }
    // The texture holds straight colours as bytes, bottom row first. Channels keep the 256 steps
    // of a decoded PNG's: what the GPU is given anyway, and what the rest of the game has always
    // seen of a picture.
    const int w = width(), h = height();
    std::vector<std::uint8_t>& rgba = s.texture->bytes;
    for (int y = rows.top; y < rows.bottom; ++y) {
        const glm::vec4* row = band.px.data() + static_cast<std::size_t>(y - rows.top) * static_cast<std::size_t>(w);
        // The canvas counts rows from the top and the texture from the bottom, so canvas row 0 is
        // written to the last row of the bytes. Four bytes make a pixel.
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const glm::vec4& p = row[x];
            // A pixel without alpha has no colour to recover, and dividing by it would fail. Its
            // bytes stay as the texture was created.
            if (!(p.a > 0)) continue;
            // Premultiplied colour is divided by its alpha: 0.25 at an alpha of 0.5 is a channel
            // of 0.5. Where rounding has pushed alpha to 1 or a little over, it is set to exactly
            // 1 and nothing is divided.
            const glm::vec4 straight = p.a >= 1 ? glm::vec4(glm::vec3(p), 1.0f) : glm::vec4(glm::vec3(p) / p.a, p.a);
            // Division and blending can overshoot 1 by a rounding, and the clamp brings the values
            // into the range that RoundHalfUp needs.
            const glm::vec4 steps = glm::clamp(straight, 0.0f, 1.0f) * 255.0f;
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = RoundHalfUp(steps[c]);
        }
    }
    // Moved on only when the band's pixels are in the texture, so rowsDrawn counts rows that are
    // really there.
    s.next = rows.bottom;
    return done();
}

std::shared_ptr<Texture2D> SvgDrawing::Finish(std::string& error)
{
    State& s = *state;
    while (!done()) Step();
    if (s.failed || !s.texture) {
        if (error.empty()) error = s.file + ": not a drawing the game can read (" + s.why + ")";
        return nullptr;
    }
    // The tree and the drawing are no longer needed once all rows are in the texture. The Drawing
    // goes first, as it refers to the tree.
    s.drawing.reset();
    s.root.reset();
    s.texture->Apply();
    return std::move(s.texture);
}

std::shared_ptr<Texture2D> Texture2D::DecodeSVG(const std::vector<unsigned char>& bytes, const std::string& file, std::string& error)
{
    // Runs the same steps as drawing in bands over several frames, only without a pause, which is
    // why both give the same bytes. Begin or Finish sets the error, whichever fails.
    std::unique_ptr<SvgDrawing> drawing = SvgDrawing::Begin(bytes, file, error);
    return drawing ? drawing->Finish(error) : nullptr;
}

} // namespace crease
