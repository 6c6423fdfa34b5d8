#pragma once

// Floating-point to_chars and from_chars for the browser build. Emscripten's C++ library (libc++
// 13) has them only for integers, and the game formats and reads its numbers with them, so the
// web build includes this header in every file (cmake/Web.cmake). Elsewhere it only declares
// the functions in crease::charconv, where the native tests hold them against the real ones.
//
// Output is the shortest text that reads back as the same value (ties to the nearer, then
// even), laid out as the standard says: scientific "d.ddde+XX", fixed "ddd.ddd" with zeros
// filled in, and plain choosing the shorter of the two (fixed on a tie). Reading accepts the
// standard's general pattern only: an optional '-', digits with an optional point and exponent,
// "inf", "infinity", "nan" and "nan(...)", in any case; no '+', no blanks, no hexadecimal.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// It has std::chars_format, but no floating-point overload takes it.
#define CREASE_FLOAT_CHARCONV_IN_STD 1
#endif

namespace crease::charconv {

#ifdef CREASE_FLOAT_CHARCONV_IN_STD
using Format = std::chars_format;
#else
enum class Format { scientific = 0x1, fixed = 0x2, hex = 0x4, general = fixed | scientific };
#endif

namespace detail {

// The shortest decimal digits d1 d2 ... dn of a positive finite value and the exponent of d1.
struct Digits {
    char text[24] = {};
    int count = 0;
    int exponent = 0;
};

template <typename F>
F Parse(const char* text)
{
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Digits and exponent as "d.ddde<exp>" for strtod.
inline void Spell(const char* digits, int count, int exponent, char* out, std::size_t size)
{
    std::snprintf(out, size, "%c.%.*se%d", digits[0], count - 1, digits + 1, exponent);
}

// Adds `step` (+1 or -1) to the last of `count` digits; false when that leaves no digits.
inline bool Nudge(Digits& d, int step)
{
    std::uint64_t n = 0;
    for (int i = 0; i < d.count; ++i) n = n * 10 + static_cast<std::uint64_t>(d.text[i] - '0');
    std::uint64_t limit = 1;
    for (int i = 0; i < d.count; ++i) limit *= 10;
    if (step < 0 && n == limit / 10) {
        // 1000 - 1 = 999: one digit fewer, one power lower; keep the digit count with a 9.
        n = limit - 1;
        d.exponent -= 1;
    } else {
        n = step > 0 ? n + 1 : n - 1;
        if (n == limit) {
            n = limit / 10;
            d.exponent += 1;
        }
    }
    for (int i = d.count - 1; i >= 0; --i) {
        d.text[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return d.text[0] != '0';
}

template <typename F>
bool ReadsBack(const Digits& d, F value)
{
    char spelled[48];
    Spell(d.text, d.count, d.exponent, spelled, sizeof spelled);
    return Parse<F>(spelled) == value;
}

template <typename F>
Digits Shortest(F value)
{
    constexpr int MAX_DIGITS = std::numeric_limits<F>::max_digits10;
    Digits best;
    for (int p = 1; p <= MAX_DIGITS; ++p) {
        char printed[48];
        // Correctly rounded to p digits (float widens to double exactly).
        std::snprintf(printed, sizeof printed, "%.*e", p - 1, static_cast<double>(value));
        Digits d;
        d.count = p;
        int k = 0;
        for (const char* c = printed; *c != 'e'; ++c)
            if (*c != '.') d.text[k++] = *c;
        d.exponent = std::atoi(std::strchr(printed, 'e') + 1);
        if (ReadsBack(d, value)) return d;
        // Beside a power of two the interval that reads back is lopsided: the nearest p digits
        // may miss it while their neighbour on the wide side hits it.
        for (int step : {-1, 1}) {
            Digits n = d;
            if (Nudge(n, step) && ReadsBack(n, value)) return n;
        }
        best = d;
    }
    return best;
}

inline char* Put(char* first, char* last, const char* text, std::size_t size)
{
    if (static_cast<std::size_t>(last - first) < size) return nullptr;
    std::memcpy(first, text, size);
    return first + size;
}

inline std::string Scientific(const Digits& d)
{
    std::string out(1, d.text[0]);
    if (d.count > 1) {
        out += '.';
        out.append(d.text + 1, static_cast<std::size_t>(d.count - 1));
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + exponent;
}

// Every digit before the point, then the shortest digits after it. A value whose shortest
// digits end before the point is a whole number (nothing smaller than 2^24 for a float, 2^53 for
// a double, reads back from a whole number unless it is one), and its exact digits are the
// nearest of that length.
template <typename F>
std::string Fixed(const Digits& d, F value)
{
    const std::string digits(d.text, static_cast<std::size_t>(d.count));
    if (d.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
    if (whole >= digits.size()) {
        char exact[400];
        std::snprintf(exact, sizeof exact, "%.0f", static_cast<double>(value));
        return exact;
    }
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

template <typename F>
std::to_chars_result ToChars(char* first, char* last, F value, int format)
{
    std::string text;
    if (std::signbit(value)) text = "-";
    const F magnitude = std::fabs(value);
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (magnitude == 0) {
        text += format == static_cast<int>(Format::scientific) ? "0e+00" : "0";
    } else {
        const Digits d = Shortest(magnitude);
        const std::string scientific = Scientific(d);
        if (format == static_cast<int>(Format::scientific)) {
            text += scientific;
        } else if (format == static_cast<int>(Format::fixed)) {
            text += Fixed(d, magnitude);
        } else if (format == 0) {
            const std::string fixed = Fixed(d, magnitude);
            text += fixed.size() <= scientific.size() ? fixed : scientific;
        } else {
            // general: %g's choice of notation at its default precision of 6.
            text += d.exponent >= -4 && d.exponent < 6 ? Fixed(d, magnitude) : scientific;
        }
    }
    if (char* end = Put(first, last, text.data(), text.size())) return {end, std::errc()};
    return {last, std::errc::value_too_large};
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool StartsWithNoCase(const char* p, const char* last, const char* word)
{
    for (; *word != 0; ++word, ++p) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

template <typename F>
std::from_chars_result FromChars(const char* first, const char* last, F& value, int format)
{
    const char* p = first;
    bool negative = false;
    if (p != last && *p == '-') {
        negative = true;
        ++p;
    }
    if (StartsWithNoCase(p, last, "inf")) {
        p += 3;
        if (StartsWithNoCase(p, last, "inity")) p += 5;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
        return {p, std::errc()};
    }
    const char* digitsStart = p;
    bool anyDigit = false, nonZero = false;
    while (p != last && IsDigit(*p)) {
        anyDigit = true;
        nonZero = nonZero || *p != '0';
        ++p;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && IsDigit(*p)) {
            anyDigit = true;
            nonZero = nonZero || *p != '0';
            ++p;
        }
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    const bool allowExponent = format != static_cast<int>(Format::fixed);
    const bool needExponent = format == static_cast<int>(Format::scientific);
    bool hasExponent = false;
    if (allowExponent && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
            hasExponent = true;
        }
    }
    if (needExponent && !hasExponent) return {first, std::errc::invalid_argument};

    std::string text(negative ? "-" : "");
    text.append(digitsStart, p);
    errno = 0;
    const F parsed = Parse<F>(text.c_str());
    if (std::isinf(parsed) || (nonZero && parsed == 0)) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

} // namespace detail

inline std::to_chars_result ToChars(char* first, char* last, float value) { return detail::ToChars(first, last, value, 0); }
inline std::to_chars_result ToChars(char* first, char* last, double value) { return detail::ToChars(first, last, value, 0); }
inline std::to_chars_result ToChars(char* first, char* last, float value, Format format)
{
    return detail::ToChars(first, last, value, static_cast<int>(format));
}
inline std::to_chars_result ToChars(char* first, char* last, double value, Format format)
{
    return detail::ToChars(first, last, value, static_cast<int>(format));
}
inline std::from_chars_result FromChars(const char* first, const char* last, float& value, Format format = Format::general)
{
    return detail::FromChars(first, last, value, static_cast<int>(format));
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value, Format format = Format::general)
{
    return detail::FromChars(first, last, value, static_cast<int>(format));
}

} // namespace crease::charconv

#ifdef CREASE_FLOAT_CHARCONV_IN_STD
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) { return crease::charconv::ToChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return crease::charconv::ToChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format)
{
    return crease::charconv::ToChars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format)
{
    return crease::charconv::ToChars(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format format = chars_format::general)
{
    return crease::charconv::FromChars(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format format = chars_format::general)
{
    return crease::charconv::FromChars(first, last, value, format);
}
} // namespace std
#endif
