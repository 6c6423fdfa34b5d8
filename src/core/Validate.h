#pragma once

// Checks on the code path: with the CREASE_VALIDATE build option (on in the sanitizer test build,
// off in release), the operations that could break an invariant check it right after they run,
// so a fault stops the run where it happens instead of in a test's teardown.

#include "crease/ValidateConfig.h"

#include <string>
#include <vector>

namespace crease {

// Aborts, naming the operation and the broken invariant, when `problem` is not empty.
void ValidateOrAbort(const char* afterWhat, const std::string& problem);
void ValidateOrAbort(const char* afterWhat, const std::vector<std::string>& problems);

} // namespace crease
