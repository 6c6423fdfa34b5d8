/*
 * Stops the process when a check reports a problem. An empty string or empty list means the
 * invariant holds and the call returns.
 */
#include "core/Validate.h"

#include <cstdio>
#include <cstdlib>

namespace crease {

void ValidateOrAbort(const char* afterWhat, const std::string& problem)
{
    if (problem.empty())
        return;
    std::fprintf(stderr, "crease: invariant broken after %s: %s\n", afterWhat, problem.c_str());
    std::abort();
}

// Shows the first problem and counts the rest: three problems print the first followed by " (and 2
// more)".
void ValidateOrAbort(const char* afterWhat, const std::vector<std::string>& problems)
{
    if (!problems.empty())
        ValidateOrAbort(afterWhat, problems.front() + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : ""));
}

} // namespace crease
