/*
 * Opens a GLFW window with an OpenGL ES 2 context and passes left-button and pause events to the
 * callbacks set on it. Open has to succeed before the methods for events, swapping, sizes and the
 * cursor are used. Events reach static callbacks, which find their Window through GLFW's user
 * pointer; focus and iconify events both feed UpdatePause.
 */
#include "platform/Window.h"

#include <cstdlib>

#include <GLFW/glfw3.h>

namespace crease {

namespace {

// GLFW's error callback gets no user pointer, so the last message is kept here for Open to read.
std::string lastGlfwError;

void RememberError(int, const char* description)
{
    lastGlfwError = description != nullptr ? description : "unknown GLFW error";
}

} // namespace

// The window goes before glfwTerminate. A failed glfwInit leaves initialised false, so nothing is
// terminated then.
Window::~Window()
{
    if (handle != nullptr) glfwDestroyWindow(handle);
    if (initialised) glfwTerminate();
}

// True when either variable is set and not empty; no connection is tried, so Open can still fail.
bool Window::DisplayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != 0) || (wayland != nullptr && *wayland != 0);
}

bool Window::Open(const Options& options, std::string& error)
{
    glfwSetErrorCallback(RememberError);
    if (!glfwInit()) {
        error = "cannot start GLFW: " + lastGlfwError;
        return false;
    }
    initialised = true;
    // Resetting to the defaults first makes both attempts start from the same hints, differing
    // only in the context API.
    auto hints = [&](int creationApi) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        // No multisampling: it cost a bare window about 200 ms of start-up and 32 MiB here
        // (docs/performance.md), fold lines are smoothed by their own shader, and the paper's
        // edges looked the same in screenshots, which never had it.
        glfwWindowHint(GLFW_SAMPLES, 0);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    };
    hints(GLFW_NATIVE_CONTEXT_API);
    handle = glfwCreateWindow(options.size.x, options.size.y, options.title.c_str(), nullptr, nullptr);
    if (handle == nullptr) {
        // The second attempt may overwrite lastGlfwError, so the first message is copied to report
        // both.
        const std::string nativeError = lastGlfwError;
        hints(GLFW_EGL_CONTEXT_API);
        handle = glfwCreateWindow(options.size.x, options.size.y, options.title.c_str(), nullptr, nullptr);
        if (handle == nullptr) {
            error = "cannot open an OpenGL ES 2 window: " + nativeError + "; through EGL: " + lastGlfwError;
            return false;
        }
    }
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(options.vsync ? 1 : 0);
    // The callbacks get this address back, so the Window must stay where it is in memory while
    // handle is open.
    glfwSetWindowUserPointer(handle, this);
    glfwSetMouseButtonCallback(handle, MouseButton);
    glfwSetWindowFocusCallback(handle, Focus);
    glfwSetWindowIconifyCallback(handle, Iconify);
    return true;
}

bool Window::shouldClose() const
{
    return glfwWindowShouldClose(handle) != 0;
}

void Window::PollEvents()
{
    glfwPollEvents();
}

void Window::SwapBuffers()
{
    glfwSwapBuffers(handle);
}

glm::ivec2 Window::framebufferSize() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(handle, &w, &h);
    return {w, h};
}

glm::vec2 Window::CursorInPixels() const
{
    double x = 0, y = 0;
    glfwGetCursorPos(handle, &x, &y);
    int ww = 0, wh = 0;
    glfwGetWindowSize(handle, &ww, &wh);
    const glm::ivec2 fb = framebufferSize();
    // Window coordinates grow downwards and may differ from pixels on scaled displays.
    const double sx = ww > 0 ? static_cast<double>(fb.x) / ww : 1.0;
    // In an 800 x 600 window with a 1600 x 1200 framebuffer both factors are 2: a cursor at (100,
    // 50) becomes (200, 1200 - 100) = (200, 1100), counted from the bottom-left.
    const double sy = wh > 0 ? static_cast<double>(fb.y) / wh : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>(fb.y - y * sy)};
}

void Window::MouseButton(GLFWwindow* w, int button, int action, int)
{
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (self == nullptr || button != GLFW_MOUSE_BUTTON_LEFT || !self->pointer) return;
    if (action == GLFW_PRESS || action == GLFW_RELEASE) self->pointer(action == GLFW_PRESS, self->CursorInPixels());
}

void Window::Focus(GLFWwindow* w, int focused)
{
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (self == nullptr) return;
    self->focused = focused != 0;
    self->UpdatePause();
}

void Window::Iconify(GLFWwindow* w, int iconified)
{
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (self == nullptr) return;
    self->iconified = iconified != 0;
    self->UpdatePause();
}

// Minimising can change both flags in separate events; comparing with paused runs the callback
// only when the combined result changes.
void Window::UpdatePause()
{
    const bool now = !focused || iconified;
    if (now == paused) return;
    paused = now;
    if (pause) pause(paused);
}

} // namespace crease
