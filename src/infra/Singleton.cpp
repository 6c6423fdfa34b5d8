/*
 * Turns a mangled type name into a short one, or works on the mangled text when demangling fails.
 */
#include "infra/Singleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace crease {

std::string ShortTypeName(const char* mangledName)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangledName;
    // Drop namespaces and, for templates, keep the name as written.
    const auto template_start = name.find('<');
    // Searching back from '<' passes over any :: inside template arguments: a::Box<b::C> gives
    // Box<b::C>.
    const auto last_colon = name.rfind("::", template_start);
    return last_colon == std::string::npos ? name : name.substr(last_colon + 2);
}

} // namespace crease
