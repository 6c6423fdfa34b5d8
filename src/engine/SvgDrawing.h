#pragma once

#include <memory>
#include <string>
#include <vector>

namespace crease {

class Texture2D;

// One of the game's SVG drawings (Texture2D::DecodeSVG) drawn a band of rows at a time, so that
// a large drawing can be spread over frames and never holds its whole canvas in floating point.
// However it is cut into bands, the texture has the same bytes as DecodeSVG's.
class SvgDrawing {
public:
    // The rows of a band by default: this many pixels' worth, under a millisecond of drawing
    // for the game's drawings on this project's machines.
    static constexpr long BAND_PIXELS = 16384;

    // Reads the drawing and its size; null, with `error` naming the file and the fault, when it
    // cannot. Every band walks the whole drawing, so any other fault shows in the first Step.
    // `bandRows` 0 takes BAND_PIXELS' worth of rows.
    static std::unique_ptr<SvgDrawing> Begin(const std::vector<unsigned char>& bytes, const std::string& file,
                                             std::string& error, int bandRows = 0);
    ~SvgDrawing();
    SvgDrawing(const SvgDrawing&) = delete;
    SvgDrawing& operator=(const SvgDrawing&) = delete;

    // Draws the next band; true once every row is drawn, false while rows are left or when the
    // band could not be drawn.
    bool Step();
    bool done() const;
    int width() const;
    int height() const;
    int rowsDrawn() const;
    // Draws whatever is left and hands over the texture (once); null, with `error`, when a band
    // could not be drawn.
    std::shared_ptr<Texture2D> Finish(std::string& error);

private:
    SvgDrawing();
    struct State;
    std::unique_ptr<State> state;
};

} // namespace crease
