/*
 * Holds charconv::ToChars and charconv::FromChars to the results of std::to_chars and
 * std::from_chars. Writing is checked over thousands of sample values: ExpectSameTexts takes each
 * one from Samples, has Ours and Theirs write it in each form under test, and compares the
 * strings. Reading is checked two ways, by bringing written floats back to the same bits and by
 * giving both readers a list of well-formed and broken texts. A last case covers a buffer too
 * small for the result.
 */
#include "platform/web/FloatCharconv.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The browser build's number texts must be the native build's, digit for digit: the game's log
// lines, scene numbers and saved floats go through them. Held here against the real library.
namespace crease {
namespace {

using charconv::Format;

std::chars_format Native(Format f)
{
    switch (f) {
    case Format::scientific: return std::chars_format::scientific;
    case Format::fixed: return std::chars_format::fixed;
    case Format::hex: return std::chars_format::hex;
    default: return std::chars_format::general;
    }
}

// A null format calls the overload without one, which is a form of its own and not the same as
// general: it takes the shorter of fixed and scientific, so 1e6 becomes "1e+06" and not "1000000".
template <typename F>
std::string Ours(F value, const Format* format)
{
    // Room for the longest fixed texts: the smallest double alone needs over 300 zeros after the
    // point.
    char text[512];
    const auto r = format ? charconv::ToChars(text, text + sizeof text, value, *format) : charconv::ToChars(text, text + sizeof text, value);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a string.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
}

template <typename F>
std::string Theirs(F value, const Format* format)
{
    char text[512];
    const auto r = format ? std::to_chars(text, text + sizeof text, value, Native(*format)) : std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

template <typename F>
std::vector<F> Samples()
{
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    using L = std::numeric_limits<F>;
    std::vector<F> values = {0, -F(0), 1, -1, F(0.1), F(0.5), F(1) / 3, F(100), F(1e6), F(1234567), F(1e7), F(123456.7),
                             F(0.0001), F(0.00001), F(1e15), F(1e16), F(1e21), L::max(), L::lowest(), L::min(),
                             L::denorm_min(), L::epsilon(), L::infinity(), -L::infinity(), L::quiet_NaN()};
    // Powers of two, where the values that read back sit lopsided around the number.
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e) values.push_back(std::ldexp(F(1), e));
    // A fixed seed, so a failing bit pattern turns up again on the next run.
    std::mt19937_64 random(20261223);
    for (int i = 0; i < 20000; ++i) {
        // Random bits rather than random values, which spreads the samples over all exponents,
        // subnormals included. For float the cast keeps the low 32 of the 64 bits.
        const F v = std::bit_cast<F>(static_cast<Bits>(random()));
        if (!std::isnan(v)) values.push_back(v);
    }
    // Numbers of the game's own sizes: world units, seconds, colours.
    std::uniform_real_distribution<double> everyday(-2000.0, 2000.0);
    for (int i = 0; i < 5000; ++i) values.push_back(static_cast<F>(everyday(random)));
    return values;
}

template <typename F>
void ExpectSameTexts()
{
    const Format scientific = Format::scientific, fixed = Format::fixed, general = Format::general;
    const Format* formats[] = {nullptr, &scientific, &fixed, &general};
    int mismatches = 0;
    for (F v : Samples<F>()) {
        for (const Format* f : formats) {
            const std::string ours = Ours(v, f), theirs = Theirs(v, f);
            // The count goes up only when the texts differ. The first ten differences are printed
            // and the rest only counted, so a broken writer does not flood the log.
            if (ours != theirs && ++mismatches <= 10)
                ADD_FAILURE() << "format " << (f ? static_cast<int>(*f) : 0) << ": wrote \"" << ours << "\", the library \"" << theirs << "\"";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatCharconv, FloatsWrittenAsTheLibraryWritesThem) { ExpectSameTexts<float>(); }
TEST(FloatCharconv, DoublesWrittenAsTheLibraryWritesThem) { ExpectSameTexts<double>(); }

TEST(FloatCharconv, EveryFloatTextReadsBackToItsValue)
{
    for (float v : Samples<float>()) {
        if (std::isnan(v)) continue;
        char text[64];
        const auto w = charconv::ToChars(text, text + sizeof text, v);
        float back = 0;
        // The text has no terminator, so the reader is bounded by where the writer stopped, and
        // must end exactly there.
        const auto r = charconv::FromChars(text, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc()) << std::string(text, w.ptr);
        ASSERT_EQ(r.ptr, w.ptr);
        // Bits are compared because == would let -0 pass for 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << std::string(text, w.ptr);
    }
}

// What the reader takes and where it stops, against the library, for texts from the game's files
// and typed by hand.
TEST(FloatCharconv, ReadsWhatTheLibraryReadsAndStopsWhereItStops)
{
    // Some texts are out of range for one type only: 3.4028236e38 is just past the largest float
    // and 7e-46 just under half the smallest, yet both are ordinary doubles.
    const char* texts[] = {"0", "-0", "1", "0.5", ".5", "5.", "-.5", "1e3", "1E-3", "1e+3", "1e", "1e+", "1e-x", "2.5e10x",
                           "-", "", "+1", " 1", "x", ".", "-.", "0x1p3", "1.5.5", "inf", "-inf", "INF", "infinity",
                           "infinit", "nan", "-nan", "NaN(123)", "nan(", "1e400", "-1e400", "1e-400", "1e-40", "0e500",
                           "000123.4500", "3.4028235e38", "3.4028236e38", "1.17549435e-38", "1.4e-45", "7e-46",
                           "12345678901234567890", "0.000000000000000000000000000000000000000000001"};
    for (const char* t : texts) {
        const char* end = t + std::strlen(t);
        for (int kind = 0; kind < 2; ++kind) {
            // Both outputs start at 7, so a reader that writes to its output on failure where the
            // library leaves it alone shows up as a difference.
            double oursD = 7, theirsD = 7;
            float oursF = 7, theirsF = 7;
            std::from_chars_result ours{}, theirs{};
            if (kind == 0) {
                ours = charconv::FromChars(t, end, oursF);
                theirs = std::from_chars(t, end, theirsF);
                oursD = oursF;
                theirsD = theirsF;
            } else {
                ours = charconv::FromChars(t, end, oursD);
                theirs = std::from_chars(t, end, theirsD);
            }
            EXPECT_EQ(ours.ec, theirs.ec) << "\"" << t << "\" as " << (kind ? "double" : "float");
            EXPECT_EQ(ours.ptr - t, theirs.ptr - t) << "\"" << t << "\" as " << (kind ? "double" : "float");
            // NaN is unequal even to itself, so it needs a check of its own.
            if (std::isnan(theirsD))
                EXPECT_TRUE(std::isnan(oursD)) << t;
            else
                EXPECT_EQ(oursD, theirsD) << "\"" << t << "\" as " << (kind ? "double" : "float");
        }
    }
}

TEST(FloatCharconv, ShortBufferIsRefused)
{
    // 0.125 needs five characters and gets three. A refusal must point at the end of the buffer,
    // as std::to_chars does.
    char text[3];
    const auto r = charconv::ToChars(text, text + sizeof text, 0.125f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, text + sizeof text);
}

} // namespace
} // namespace crease
