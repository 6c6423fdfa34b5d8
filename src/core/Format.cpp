/*
 * Turns values and outside text into text for log lines. The floating-point ToText overloads share
 * GeneralForm, which takes the shortest digits from the standard library and places the point or
 * exponent itself. The Format template converts its arguments with ToText and leaves the
 * placeholders to FormatTemplate. QuoteForLog works separately, using Utf8Length to decide which
 * bytes can be copied and which must be escaped.
 */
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
    // These values go first because their text has no digits and exponent to take apart below.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero equals zero, so only the sign bit tells them apart.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    // "1.5e+20" is split into the digits "15" and the exponent 20.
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
    // Wraps for a negative exponent, but is used only in the last two branches, where the exponent
    // is zero or more.
    const size_t pointAfter = static_cast<size_t>(exponent) + 1; // digits before the point
    if (exponent < -4 || exponent >= maxFixedExponent) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.append(exponent < 0 ? "E-" : "E+");
        // The exponent has at least two digits: 1E-05, 1E+20, 1E-100.
        if (std::abs(exponent) < 10)
            out.push_back('0');
        out.append(std::to_string(std::abs(exponent)));
    } else if (exponent < 0) {
        out.append("0.");
        // 0.00012 has digits "12" and exponent -4, so three zeros follow the point.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    } else if (pointAfter >= digits.size()) {
        out.append(digits);
        // 1500 has digits "15" and four places before the point, so two zeros are added.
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
        // Doubled braces are taken before placeholders, so "{{0}}" gives "{0}" and never the
        // argument.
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
                // The whole inside must be a number with an argument behind it. For "{}", "{x}" or
                // an index too high, only the brace is copied and reading goes on after it.
                // Inserted arguments are not scanned again, so braces in them stay as they are.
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

namespace {

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is refused before its later bytes are read.
    if (n == 0 || i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms and surrogates would let a checker and a viewer read different text.
    if ((n == 2 && lead < 0xC2) || (n == 3 && lead == 0xE0 && byte(i + 1) < 0xA0) ||
        (n == 3 && lead == 0xED && byte(i + 1) >= 0xA0) || (n == 4 && lead == 0xF0 && byte(i + 1) < 0x90) ||
        (n == 4 && (lead > 0xF4 || (lead == 0xF4 && byte(i + 1) >= 0x90))))
        return 0;
    return n;
}

} // namespace

std::string QuoteForLog(std::string_view text, std::size_t max)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::string piece;
        std::size_t length = Utf8Length(text, i);
        if (c == '"' || c == '\\')
            piece = {'\\', static_cast<char>(c)};
        else if (c == '\n')
            piece = "\\n";
        else if (c == '\r')
            piece = "\\r";
        else if (c == '\t')
            piece = "\\t";
        else if (c < 0x20 || c == 0x7F || length == 0) {
            // Only this one byte is escaped, as in "\xff", and reading resumes at the next, so one
            // bad byte does not hide valid text after it.
            piece = {'\\', 'x', HEX[c >> 4], HEX[c & 0xF]};
            length = 1;
        } else {
            piece.assign(text.substr(i, length));
        }
        // A piece goes in whole or not at all, so the cut never splits an escape or a UTF-8
        // character.
        if (shown + piece.size() > max)
            break;
        out += piece;
        shown += piece.size();
        i += length;
    }
    out += '"';
    if (i < text.size()) {
        // The closing quote is already in place, so the dots go in just before it. The size counts
        // the bytes of the input, not of the escaped text.
        out.insert(out.size() - 1, "...");
        out += " (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

} // namespace crease
