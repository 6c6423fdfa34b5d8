/*
 * Turns a TrueType file into a coverage texture and lays out text as quads that point into it.
 * Bake and BakeFile work on the CPU alone and carry any failure in the result's error, so they can
 * run before a GL context exists; Upload then moves the glyph table into the atlas and makes the
 * texture on the context's thread. Layout and LineWidth decode UTF-8, look glyphs up through Find
 * and scale the bake's measures to the wanted line height. Until an upload succeeds they return
 * nothing and zero.
 */
#include "platform/FontAtlas.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/FileBytes.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace crease {

// The lead byte gives the number of continuation bytes, and each of those adds six bits. For C3 A9
// one byte follows: C3 masked with 1F is 3, and 3 shifted by six plus 29 gives U+00E9.
std::vector<unsigned> DecodeUtf8(const std::string& text)
{
    std::vector<unsigned> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        unsigned cp = extra <= 0 ? c : c & (0x3Fu >> extra);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Skips only the lead byte, so a good character after a cut sequence survives: C3 41 reads
        // as U+FFFD and then A.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

// TrueType numbers are big-endian. Each byte is widened before the shift, so a high top byte does
// not land in an int's sign bit.
std::uint32_t Big32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// stb_truetype trusts the file's table directory: a short or damaged file would make it read
// past the bytes. A single TrueType font whose tables all lie inside the file passes.
bool PlausibleFont(const std::vector<unsigned char>& ttf)
{
    if (ttf.size() < 12) return false;
    const std::uint32_t tag = Big32(ttf.data());
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) return false;
    const std::size_t tables = (std::size_t(ttf[4]) << 8) | ttf[5];
    // The header takes 12 bytes and each table record 16, so 10 tables need 172 bytes before any
    // record may be read.
    if (12 + tables * 16 > ttf.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* entry = ttf.data() + 12 + i * 16;
        // Held in 64 bits, so that the sum of two large 32-bit values cannot wrap round and pass
        // the test.
        const std::uint64_t offset = Big32(entry + 8), length = Big32(entry + 12);
        if (offset + length > ttf.size()) return false;
    }
    return true;
}

} // namespace

// Needs the GL context to be current still, unless nothing was ever uploaded.
FontAtlas::~FontAtlas()
{
    if (texture != 0) glDeleteTextures(1, &texture);
}

FontAtlas::Baked FontAtlas::Bake(const std::vector<unsigned char>& ttf, const std::string& file)
{
    Baked out;
    stbtt_fontinfo info;
    if (!PlausibleFont(ttf) || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        out.error = file + ": is not a TrueType font";
        return out;
    }
    out.coverage.resize(static_cast<std::size_t>(ATLAS_WIDTH) * ATLAS_HEIGHT);
    std::vector<stbtt_bakedchar> baked(COUNT);
    const int rows = stbtt_BakeFontBitmap(ttf.data(), 0, BAKE_HEIGHT, out.coverage.data(), ATLAS_WIDTH, ATLAS_HEIGHT, FIRST,
                                          COUNT, baked.data());
    if (rows == 0) {
        out.error = file + ": the glyphs did not fit the atlas";
        return out;
    }
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, BAKE_HEIGHT);
    out.ascent = a * scale;
    // stb_truetype gives the descent as a negative number, which is why Layout takes ascent minus
    // descent as the full height.
    out.descent = d * scale;
    out.glyphs.resize(COUNT);
    for (int i = 0; i < COUNT; ++i) {
        const stbtt_bakedchar& b = baked[static_cast<std::size_t>(i)];
        out.glyphs[static_cast<std::size_t>(i)] = {static_cast<float>(b.x0), static_cast<float>(b.y0),
                                                   static_cast<float>(b.x1), static_cast<float>(b.y1),
                                                   b.xoff, b.yoff, b.xadvance};
    }
    return out;
}

FontAtlas::Baked FontAtlas::BakeFile(const std::string& file)
{
    std::string text;
    if (!ReadFileBytes(file, text)) {
        Baked out;
        out.error = file + ": cannot read the typeface";
        return out;
    }
    return Bake(std::vector<unsigned char>(text.begin(), text.end()), file);
}

// Needs a current GL context. After a failed bake the atlas is left as it was.
bool FontAtlas::Upload(Baked baked, std::string& error)
{
    if (!baked.error.empty()) {
        error = baked.error;
        return false;
    }
    glyphs = std::move(baked.glyphs);
    ascent = baked.ascent;
    descent = baked.descent;
    // Coverage goes up as alpha, the one channel the glyph shader reads (a quarter of the bytes
    // of RGBA to hand over); the atlas's top row is uploaded first, so v grows downwards.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, ATLAS_WIDTH, ATLAS_HEIGHT, 0, GL_ALPHA, GL_UNSIGNED_BYTE, baked.coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

bool FontAtlas::Load(const std::vector<unsigned char>& ttf, const std::string& file, std::string& error)
{
    return Upload(Bake(ttf, file), error);
}

// Anything outside U+0020 to U+00FF, a tab or U+20AC for example, is shown as a question mark. The
// glyph table must not be empty; both callers check that first.
const FontAtlas::Glyph* FontAtlas::Find(unsigned codepoint) const
{
    if (codepoint < FIRST || codepoint >= static_cast<unsigned>(FIRST + COUNT)) codepoint = '?';
    return &glyphs[codepoint - FIRST];
}

// Advances are stored at the bake height of 80, so a sum of 400 at a line height of 20 gives 100
// pixels.
float FontAtlas::LineWidth(const std::string& line, float pixelHeight) const
{
    if (glyphs.empty()) return 0.0f;
    float width = 0.0f;
    for (unsigned cp : DecodeUtf8(line)) width += Find(cp)->advance;
    return width * pixelHeight / BAKE_HEIGHT;
}

std::vector<FontAtlas::Quad> FontAtlas::Layout(const std::string& text, float pixelHeight, const glm::vec4& rect,
                                               const glm::vec2& align) const
{
    std::vector<Quad> quads;
    if (glyphs.empty() || pixelHeight <= 0.0f) return quads;
    std::vector<std::string> lines;
    // Lines as getline splits them, and an empty last line after a closing newline.
    for (std::size_t start = 0; start < text.size();) {
        // Without a further newline find returns npos, which min cuts to the text's end; start
        // then passes the size and the loop ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!text.empty() && text.back() == '\n') lines.emplace_back();
    const float s = pixelHeight / BAKE_HEIGHT;
    const float lineHeight = pixelHeight;
    // In a rectangle from y 0 to 100, two lines of 20 make a block of 40: align.y of 1 puts its
    // top at 100, and 0 puts it at 40, so the block rests on the bottom edge.
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // The block's top edge: aligned within the rectangle's height.
    const float top = rect.w - (rect.w - rect.y - blockHeight) * (1.0f - align.y);
    const glm::vec2 inv = 1.0f / glm::vec2(ATLAS_WIDTH, ATLAS_HEIGHT);
    // The line box holds ascent above the baseline and descent below, centred in the line height.
    const float glyphBox = (ascent - descent) * s;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float width = LineWidth(lines[li], pixelHeight);
        float x = rect.x + (rect.z - rect.x - width) * align.x;
        const float lineTop = top - lineHeight * static_cast<float>(li);
        // With ascent 64, descent -16 and a line height of 20, the scale is 0.25 and the glyph box
        // 20, so nothing is left to centre and the baseline lies 16 below the line's top.
        const float baseline = lineTop - (lineHeight - glyphBox) * 0.5f - ascent * s;
        for (unsigned cp : DecodeUtf8(lines[li])) {
            const Glyph* g = Find(cp);
            // A glyph without width in the atlas, such as a space, gives no quad but still moves x
            // on.
            if (g->x1 > g->x0) {
                Quad q;
                // Bake offsets grow downwards and screen y upwards, so yoff is subtracted, and the
                // quad's lower edge takes the glyph's last atlas row, y1.
                q.min = {x + g->xoff * s, baseline - (g->yoff + (g->y1 - g->y0)) * s};
                q.max = {x + (g->xoff + (g->x1 - g->x0)) * s, baseline - g->yoff * s};
                q.uvMin = {g->x0 * inv.x, g->y1 * inv.y};
                q.uvMax = {g->x1 * inv.x, g->y0 * inv.y};
                quads.push_back(q);
            }
            x += g->advance * s;
        }
    }
    return quads;
}

} // namespace crease
