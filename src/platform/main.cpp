#include "platform/HeadlessRunner.h"
#include "platform/RulesDemo.h"

#include <cstdio>
#include <cstring>

// Chooses what to run from the command line; each mode lives in its own file.
int main(int argc, char** argv)
{
    if (argc <= 1)
        return crease::RunRulesDemo();
    if (std::strcmp(argv[1], "--headless") == 0)
        return crease::HeadlessMain(argc, argv);
    std::fprintf(stderr,
                 "crease: unknown arguments starting at '%s'\n"
                 "usage: crease\n"
                 "       crease --headless [--data-dir DIR] [--script FILE] [--seconds S] [--scene NAME]\n",
                 argv[1]);
    return 2;
}
