/*
 * Gives the renderer a texture to draw into instead of a window, and saves pixels as a PNG. Create
 * builds the target and leaves it bound, and Bind returns to it after other drawing. ReadPixels
 * copies from whichever framebuffer is bound at that moment, so it must follow the drawing, and
 * its rows go to WritePNG unchanged.
 */
#include "platform/Screenshot.h"

#include <cstring>

// A private copy of the encoder, as the engine keeps its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace crease {

OffscreenTarget::~OffscreenTarget()
{
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colour != 0) glDeleteTextures(1, &colour);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
}

// Needs a current GL context. On failure the objects made so far are left to the destructor.
bool OffscreenTarget::Create(const glm::ivec2& size, std::string& error)
{
    extent = size;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // The paper's layers lie 0.005 apart: 16 bits of depth cannot keep them apart at the
    // camera's distance, so 24 bits where the GL has them.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool depth24 = extensions != nullptr && std::strstr(extensions, "GL_OES_depth24") != nullptr;
    glRenderbufferStorage(GL_RENDERBUFFER, depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16, size.x, size.y);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void OffscreenTarget::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// GL hands over the bottom row first and a PNG starts at the top, so the rows are copied in
// reverse: with a height of 3, row 0 comes from row 2.
std::vector<std::uint8_t> ReadPixels(const glm::ivec2& size)
{
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomFirst(row * static_cast<std::size_t>(size.y));
    // Rows then follow each other without padding, as the offsets below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<std::uint8_t> topFirst(bottomFirst.size());
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&topFirst[static_cast<std::size_t>(y) * row],
                    &bottomFirst[static_cast<std::size_t>(size.y - 1 - y) * row], row);
    return topFirst;
}

bool WritePNG(const std::string& path, const glm::ivec2& size, const std::vector<std::uint8_t>& rgbaTopFirst,
              std::string& error)
{
    // The last argument is the bytes from one row to the next, so the vector must hold width x
    // height x 4 bytes. The encoder returns 0 on failure.
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgbaTopFirst.data(), size.x * 4)) {
        error = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

} // namespace crease
