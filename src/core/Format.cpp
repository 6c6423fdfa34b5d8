#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace crease {

namespace {

// Lays out the shortest scientific digits of `value` (from to_chars) in the general form.
template <typename F>
std::string GeneralForm(F value, int maxFixedExponent)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    auto e = sci.find('e');
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;

    // Appends only: GCC 12 at -O3 warns falsely (-Wrestrict) on chained string additions.
    std::string out;
    if (negative)
        out.push_back('-');
    const size_t pointAfter = static_cast<size_t>(exponent) + 1; // digits before the point
    if (exponent < -4 || exponent >= maxFixedExponent) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.append(exponent < 0 ? "E-" : "E+");
        if (std::abs(exponent) < 10)
            out.push_back('0');
        out.append(std::to_string(std::abs(exponent)));
    } else if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    } else if (pointAfter >= digits.size()) {
        out.append(digits);
        out.append(pointAfter - digits.size(), '0');
    } else {
        out.append(digits, 0, pointAfter);
        out.push_back('.');
        out.append(digits, pointAfter);
    }
    return out;
}

} // namespace

std::string ToText(double value) { return GeneralForm(value, 15); }
std::string ToText(float value) { return GeneralForm(value, 7); }
std::string ToText(bool value) { return value ? "True" : "False"; }
std::string ToText(std::string_view value) { return std::string(value); }

std::string FormatTemplate(std::string_view pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inside = pattern.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto [ptr, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
                if (ec == std::errc() && ptr == inside.data() + inside.size() && !inside.empty() && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

} // namespace crease
