// The peer of the game's start-up: a bare GLFW window with a GL ES 2 context and nothing else,
// the same hints as the game's window (src/platform/Window.cpp), clearing and presenting frames.
//   crease_bare_window [--samples N] [--frames N] [--size WxH]
// After its first frame is presented it prints "first frame: T" (seconds on the monotonic clock,
// the one bench/window/measure-start.py reads before starting it), then runs the other frames.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>

int main(int argc, char** argv)
{
    int samples = 4, frames = 60, width = 540, height = 960;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--samples") == 0) samples = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else {
            std::fprintf(stderr, "usage: crease_bare_window [--samples N] [--frames N] [--size WxH]\n");
            return 2;
        }
    }
    if (!glfwInit()) return 3;
    auto hints = [&](int api) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_SAMPLES, samples);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    };
    hints(GLFW_NATIVE_CONTEXT_API);
    GLFWwindow* window = glfwCreateWindow(width, height, "bare", nullptr, nullptr);
    if (window == nullptr) {
        hints(GLFW_EGL_CONTEXT_API);
        window = glfwCreateWindow(width, height, "bare", nullptr, nullptr);
    }
    if (window == nullptr) return 3;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    for (int i = 0; i < frames && !glfwWindowShouldClose(window); ++i) {
        glfwPollEvents();
        glClearColor(0.9f, 0.88f, 0.84f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        if (i == 0) {
            glFinish();
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            std::printf("first frame: %.6f\n", now);
            std::fflush(stdout);
        }
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
