#pragma once

#include <string>

namespace crease::levels {

class LevelSession;

// Whether the top of the folded sheet shows the level's picture where its flat picture quad
// lies. Pixels are the picture's own, counted from its bottom-left corner.
struct AssemblyResult {
    // The picture's pixels with alpha above 0.5, and those of them the sheet does not show.
    int opaquePixels = 0;
    int wrongPixels = 0;
    // The box around the wrong pixels (columns left..right, rows bottom..top), empty when none.
    int left = 0, bottom = 0, right = -1, top = -1;
    // Pixels, at the picture's density, where the sheet lies outside the picture's rectangle: a
    // flap left hanging out, which lower layers carrying the picture would otherwise hide.
    int strayPixels = 0;
    // What went wrong and where, in words; also why nothing could be compared.
    std::string where;

    // The edges of a drawing are antialiased: a pixel the sheet's edge halves may count as
    // wrong. A few in ten thousand are let through; a misplaced flap is far more.
    static constexpr double TOLERANCE = 0.0002;

    bool ok() const
    {
        return opaquePixels > 0 && wrongPixels <= opaquePixels * TOLERANCE && strayPixels == 0;
    }
    double share() const { return opaquePixels > 0 ? double(wrongPixels) / opaquePixels : 0.0; }
};

// Renders the session's level as the player sees it over the flat picture's world rectangle
// (the level's MainImage quad) at the picture's pixel size, and compares each opaque picture
// pixel with the picture's colour laid over the back paper's; the sheet must not reach beyond
// that rectangle either.
AssemblyResult CheckAssembly(LevelSession& folded, const std::string& pictureResource);

} // namespace crease::levels
