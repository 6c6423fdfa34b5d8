#pragma once

// Included first in every file of the browser build (cmake/Web.cmake): what emscripten's C++
// library (libc++ 13) lacks of the C++20 the game is written in.

// GCC's library brings some standard headers in through others, and a few of the game's headers
// lean on that; libc++ does not.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Floating-point to_chars and from_chars.
#include "platform/web/FloatCharconv.h"

// The range algorithms came with libc++ 15; the game uses find over a whole range.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
_LIBCPP_BEGIN_NAMESPACE_STD
namespace ranges {
template <class Range, class T>
auto find(Range&& range, const T& value)
{
    return std::find(std::begin(range), std::end(range), value);
}
} // namespace ranges
_LIBCPP_END_NAMESPACE_STD
#endif
