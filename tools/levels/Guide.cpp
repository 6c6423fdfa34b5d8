#include "Guide.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>
#include <sstream>

namespace crease::levels {

namespace {

// The room a flap's label takes, in pixels.
constexpr double LABEL_WIDTH = 40.0;
constexpr double LABEL_HEIGHT = 16.0;

struct PixelSpace {
    glm::dvec2 lo, scale;
    double top;
    glm::dvec2 operator()(glm::dvec2 p) const { return {(p.x - lo.x) * scale.x, (top - p.y) * scale.y}; }
};

std::string Num(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string PathOf(const std::vector<glm::dvec2>& ring, const PixelSpace& px)
{
    std::string d;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const glm::dvec2 p = px(ring[i]);
        d += (i ? " L " : "M ") + Num(p.x) + " " + Num(p.y);
    }
    return d + " Z";
}

glm::dvec2 Centroid(const std::vector<glm::dvec2>& ring)
{
    double a = 0.0;
    glm::dvec2 c{0.0};
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const glm::dvec2 p = ring[i], q = ring[(i + 1) % ring.size()];
        const double k = p.x * q.y - q.x * p.y;
        a += k;
        c += (p + q) * k;
    }
    if (std::abs(a) < 1e-12)
        return ring.empty() ? glm::dvec2(0.0) : ring[0];
    return c / (3.0 * a);
}

double Area(const std::vector<glm::dvec2>& ring) { return std::abs(SignedArea(ring)); }

} // namespace

std::string GuideSvg(const LevelSource& source, const FoldedSheet& sheet, glm::ivec2 pictureSize)
{
    const glm::dvec2 size = sheet.BoxSize();
    const PixelSpace px{sheet.boxMin, {pictureSize.x / size.x, pictureSize.y / size.y}, sheet.boxMax.y};
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pictureSize.x << "\" height=\"" << pictureSize.y
        << "\" viewBox=\"0 0 " << pictureSize.x << " " << pictureSize.y << "\">\n";
    svg << "<!-- " << source.name << ": the folded sheet, folded in the order " << OrderText(sheet.order)
        << ". Green: the picture shows there (the back of a flap is on top). Red: the plain front is on top, "
           "keep the picture transparent there. Dashed: where each flap lands. -->\n";

    // Painted from the farthest piece to the nearest, so what remains seen is the top of the
    // folded sheet.
    std::vector<std::size_t> byDepth(sheet.paper.size());
    std::iota(byDepth.begin(), byDepth.end(), 0);
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [&](std::size_t a, std::size_t b) { return sheet.paper[a].foldedZ > sheet.paper[b].foldedZ; });
    svg << "<g id=\"sheet\" stroke-linejoin=\"round\">\n";
    for (std::size_t i : byDepth) {
        const LandedPiece& piece = sheet.paper[i];
        const bool picture = piece.FacesBack();
        svg << " <path d=\"" << PathOf(piece.landed, px) << "\" fill=\"" << (picture ? "#b8e6b0" : "#f4b4b4")
            << "\" stroke=\"" << (picture ? "#b8e6b0" : "#f4b4b4") << "\" stroke-width=\"0.6\"><title>" << piece.name
            << (picture ? ": the picture shows" : ": the front shows") << "</title></path>\n";
    }
    svg << "</g>\n";

    // The outline of the folded sheet: the edges of pieces that no other piece continues.
    svg << "<g id=\"outline\" fill=\"none\" stroke=\"#404040\" stroke-width=\"1.5\">\n";
    for (const LandedPiece& piece : sheet.paper)
        svg << " <path d=\"" << PathOf(piece.landed, px) << "\" stroke-opacity=\"0.35\"/>\n";
    svg << "</g>\n";

    // Each fold's flap where it lies at the end: the pieces whose folds include the line.
    svg << "<g id=\"flaps\" fill=\"none\" stroke=\"#1d4f91\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\" "
           "font-family=\"sans-serif\" font-size=\"14\">\n";
    std::vector<glm::dvec2> labels;
    for (int line : sheet.order) {
        const LandedPiece* largest = nullptr;
        svg << " <g id=\"line" << line << "\">\n";
        for (const LandedPiece& piece : sheet.paper) {
            if (std::find(piece.folds.begin(), piece.folds.end(), line) == piece.folds.end())
                continue;
            svg << "  <path d=\"" << PathOf(piece.landed, px) << "\"/>\n";
            if (!largest || Area(piece.landed) > Area(largest->landed))
                largest = &piece;
        }
        if (largest) {
            glm::dvec2 c = px(Centroid(largest->landed));
            // Flaps that land on one another would put their labels on one another. A label is
            // moved only below one it overlaps by more than a rounding error: other.y + 16 can
            // round to a gap a hair under 16, which once moved the label to where it was, for ever.
            // Each label moves it at most once, so the passes are bounded as well.
            bool moved = true;
            for (std::size_t pass = 0; moved && pass <= labels.size(); ++pass) {
                moved = false;
                for (const glm::dvec2& other : labels)
                    if (std::abs(other.x - c.x) < LABEL_WIDTH && std::abs(other.y - c.y) < LABEL_HEIGHT - 1e-6)
                        c.y = other.y + LABEL_HEIGHT, moved = true;
            }
            labels.push_back(c);
            svg << "  <text x=\"" << Num(c.x) << "\" y=\"" << Num(c.y) << "\" fill=\"#1d4f91\" stroke=\"none\" "
                << "text-anchor=\"middle\" dominant-baseline=\"middle\">line " << line << "</text>\n";
        }
        svg << " </g>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

} // namespace crease::levels
