#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

struct GLFWwindow;

namespace crease {

// The desktop window with its OpenGL ES 2 context (GLX where it gives ES, else EGL). Pointer
// positions come out in framebuffer pixels from the bottom-left corner, as the engine wants them.
class Window {
public:
    struct Options {
        std::string title = "Crease";
        glm::ivec2 size{540, 960};
        bool visible = true;
        bool vsync = true;
    };
    using PointerCallback = std::function<void(bool down, const glm::vec2& position)>;
    using FocusCallback = std::function<void(bool paused)>;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with `error` saying why (no display, no ES context).
    bool Open(const Options& options, std::string& error);
    bool shouldClose() const;
    void PollEvents();
    void SwapBuffers();
    glm::ivec2 framebufferSize() const;

    // A press or release of the left mouse button, as a touch.
    void OnPointer(PointerCallback callback) { pointer = std::move(callback); }
    // Paused when the window loses focus or is iconified; resumed when it has both back.
    void OnPause(FocusCallback callback) { pause = std::move(callback); }

    // Whether a display is there to open a window on ($DISPLAY or $WAYLAND_DISPLAY).
    static bool DisplayAvailable();

private:
    static void MouseButton(GLFWwindow* w, int button, int action, int mods);
    static void Focus(GLFWwindow* w, int focused);
    static void Iconify(GLFWwindow* w, int iconified);
    void UpdatePause();
    glm::vec2 CursorInPixels() const;

    GLFWwindow* handle = nullptr;
    PointerCallback pointer;
    FocusCallback pause;
    bool focused = true;
    bool iconified = false;
    bool paused = false;
    bool initialised = false;
};

} // namespace crease
