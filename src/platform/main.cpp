/*
 * Picks one mode from the first argument alone and returns that mode's result as the exit code.
 * With no argument it behaves as if --window had been given. The rest of the command line goes
 * untouched to the chosen runner, so an option placed before the mode, as in `crease --frames 10
 * --profile`, ends in the usage text.
 */
#include "platform/DesktopApp.h"
#include "platform/HeadlessRunner.h"
#include "platform/RulesDemo.h"
#include "platform/RunOptions.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string UsageText()
{
    using namespace crease;
    // The seven blanks after each newline set these lines under the first "crease", past the width
    // of "usage: ".
    return std::string(
               "Crease, a paper-folding puzzle. Tap (click) near a dashed line to fold the paper over it; tap a\n"
               "folded line to unfold it. Fold the lines in the right order and the backs of the flaps make a picture.\n"
               "\n"
               "usage: crease                (the game in a window, as --window)\n"
               "       crease --help         (this text)\n"
               "       crease --demo-rules   (the rules of a tap, played out on stdout)\n       ") +
           Usage::HEADLESS + "\n       " + Usage::WINDOW + "\n       " + Usage::SCREENSHOT + "\n       " + Usage::PROFILE +
           "\n"
           "\n"
           "  --data-dir DIR   keep saved progress, logs and analytics in DIR (default $CREASE_DATA_DIR,\n"
           "                   else $XDG_DATA_HOME/crease or ~/.local/share/crease)\n"
           "  --script FILE    drive the game from a script (docs/headless.md)\n"
           "  --scene NAME     start from scene NAME instead of the launch scene\n"
           "  --size WxH       window or screenshot size in pixels\n"
           "  --seconds S      headless: run S simulated seconds\n"
           "  --frames N       profile: measure N frames\n"
           "  --level CODE     open a shared level first (crease-levels code LevelN makes a code)\n";
}

} // namespace

// Chooses what to run from the command line; each mode lives in its own file.
int main(int argc, char** argv)
{
    // Returning here also guards the argv[1] reads below, which need at least two entries.
    if (argc <= 1) {
        // The game itself, in a window; without a display it says so and names the headless runner.
        char program[] = "crease";
        char window[] = "--window";
        // Built like a real argv: writable arrays, a closing null, and a count of 2 that leaves
        // the null out.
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
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (!help)
        std::fprintf(stderr, "crease: unknown arguments starting at '%s'\n", argv[1]);
    // Requested help goes to stdout with code 0; after an unknown argument the same text goes to
    // stderr with code 2, leaving stdout empty.
    std::fputs(UsageText().c_str(), help ? stdout : stderr);
    return help ? 0 : 2;
}
