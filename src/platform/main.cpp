#include "platform/RulesDemo.h"

#include <cstdio>

// Chooses what to run from the command line; each mode lives in its own file.
int main(int argc, char** argv)
{
    if (argc <= 1)
        return crease::RunRulesDemo();
    std::fprintf(stderr, "crease: unknown arguments starting at '%s'\nusage: crease\n", argv[1]);
    return 2;
}
