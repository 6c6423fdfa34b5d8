#include "platform/DesktopApp.h"
#include "platform/HeadlessRunner.h"
#include "platform/RulesDemo.h"

#include <cstdio>
#include <cstring>

// Chooses what to run from the command line; each mode lives in its own file.
int main(int argc, char** argv)
{
    if (argc <= 1) {
        // The game itself, in a window; without a display it says so and names the headless runner.
        char program[] = "crease";
        char window[] = "--window";
        char* windowArgs[] = {program, window, nullptr};
        return crease::DesktopMain(2, windowArgs);
    }
    if (std::strcmp(argv[1], "--demo-rules") == 0)
        return crease::RunRulesDemo();
    if (std::strcmp(argv[1], "--headless") == 0)
        return crease::HeadlessMain(argc, argv);
    if (std::strcmp(argv[1], "--window") == 0 || std::strcmp(argv[1], "--screenshot") == 0 ||
        std::strcmp(argv[1], "--profile") == 0)
        return crease::DesktopMain(argc, argv);
    std::fprintf(stderr,
                 "crease: unknown arguments starting at '%s'\n"
                 "usage: crease                (the game in a window, as --window)\n"
                 "       crease --demo-rules   (the rules of a tap, played out on stdout)\n"
                 "       crease --headless [--data-dir DIR] [--script FILE] [--seconds S] [--scene NAME]\n"
                 "       crease --window [--scene NAME] [--data-dir DIR] [--size WxH]\n"
                 "       crease --screenshot FILE.png [--script FILE] [--size WxH] [--scene NAME] [--data-dir DIR]\n"
                 "       crease --profile [--script FILE] [--size WxH] [--scene NAME] [--frames N]\n",
                 argv[1]);
    return 2;
}
