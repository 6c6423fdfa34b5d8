#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

// Numbers in the short general form the game's log lines use: the shortest text that reads back
// as the same value, exponent form outside [1E-04, 1E+15) for doubles and [1E-04, 1E+07) for
// floats ("0.5", "1E-10", "1.5E+20"), and booleans as "True" / "False".
std::string ToText(double value);
std::string ToText(float value);
std::string ToText(bool value);
std::string ToText(std::string_view value);
inline std::string ToText(const std::string& value) { return value; }
inline std::string ToText(const char* value) { return value; }
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToText(T value)
{
    return std::to_string(value);
}

// Fills "{0}", "{1}", ... with the texts of the arguments; "{{" and "}}" stand for braces.
// A placeholder without an argument is kept as written.
std::string FormatTemplate(std::string_view pattern, const std::vector<std::string>& args);

// Untrusted text made safe for one log line: in double quotes, with quotes, backslashes, control
// characters and bytes that are not UTF-8 escaped, and cut after about `max` characters with
// the full size given: "abc..." (20971520 bytes). A line break can then never forge a line and a
// huge input never floods the log.
std::string QuoteForLog(std::string_view text, std::size_t max = 80);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args)
{
    return FormatTemplate(pattern, std::vector<std::string>{ToText(args)...});
}

} // namespace crease
