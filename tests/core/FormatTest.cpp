/*
 * Pins down the text that logs and labels are built from: numbers through ToText, placeholders
 * through Format, outside text through QuoteForLog, and the lines LogCapture collects. The
 * expected strings are exact, so a change in digits, exponent style or escaping shows up here.
 */
#include "core/Format.h"
#include "core/Log.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

TEST(FormatNumbers, GeneralFormOfDoubles)
{
    struct Case { double value; const char* text; };
    // Plain notation runs from 0.0001 up to below 1e15; beyond either end an exponent of at least
    // two digits is used. The sum 0.1 + 0.2 needs all 17 digits to read back as the same double.
    const Case cases[] = {
        {0.5, "0.5"},           {1e-10, "1E-10"},       {0.0001, "0.0001"},
        {0.00001, "1E-05"},     {-2.25, "-2.25"},       {3.0, "3"},
        {100.0, "100"},         {1e14, "100000000000000"}, {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},    {0.1 + 0.2, "0.30000000000000004"}, {0.0, "0"},
        {123.456, "123.456"},   {-0.000123, "-0.000123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToText(c.value), c.text) << c.value;
}

TEST(FormatNumbers, GeneralFormOfFloatsUsesTheirOwnShortestDigits)
{
    EXPECT_EQ(ToText(0.1f), "0.1");
    EXPECT_EQ(ToText(57.29578f), "57.29578");
    EXPECT_EQ(ToText(1234567.0f), "1234567");
    // Floats turn to an exponent at 1e7, far earlier than doubles.
    EXPECT_EQ(ToText(1e7f), "1E+07");
    // Widening first selects the double form, which shows the float's rounding error.
    EXPECT_EQ(ToText(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(FormatNumbers, BooleansAndIntegers)
{
    EXPECT_EQ(ToText(true), "True");
    EXPECT_EQ(ToText(false), "False");
    EXPECT_EQ(ToText(-42), "-42");
}

TEST(FormatTemplates, FillsPlaceholdersByIndex)
{
    EXPECT_EQ(Format("LEVEL {0}", 7), "LEVEL 7");
    EXPECT_EQ(Format("{1} then {0} and {1}", "a", 2.5), "2.5 then a and 2.5");
    EXPECT_EQ(Format("{0} {1} {2}", true, 0.5f, std::string("x")), "True 0.5 x");
    // An index without an argument and a name that is no number stay as written; doubled braces
    // become single ones.
    EXPECT_EQ(Format("kept {3} {x} {{0}}", 1), "kept {3} {x} {0}");
}

TEST(FormatQuoteForLog, EscapesWhatCouldForgeALineAndCutsWhatIsLong)
{
    struct Case {
        std::string text;
        std::size_t max;
        std::string quoted;
    };
    // The limit counts escaped characters without the quotes, while the size in brackets counts
    // the original bytes. For "a\n" with a limit of 2, the newline's escape takes two places,
    // three with the 'a', so it is dropped whole. The explicit length 9 keeps the text after the
    // nul.
    const Case cases[] = {
        {"Materials/Paper", 80, "\"Materials/Paper\""},
        {"", 80, "\"\""},
        {"a\nerror: forged", 80, "\"a\\nerror: forged\""},
        {"say \"hi\" \\ \r\t", 80, "\"say \\\"hi\\\" \\\\ \\r\\t\""},
        {std::string("nul\0bell\a", 9), 80, "\"nul\\x00bell\\x07\""},
        {"caf\xc3\xa9", 80, "\"caf\xc3\xa9\""},         // whole UTF-8 kept
        {"bad\xc3(\xff\xc0\xaf", 80, "\"bad\\xc3(\\xff\\xc0\\xaf\""}, // broken and overlong bytes escaped
        {"abcdefghij", 4, "\"abcd...\" (10 bytes)"},
        {"ab\xc3\xa9z", 3, "\"ab...\" (5 bytes)"},          // never cut inside a character
        {"a\n", 2, "\"a...\" (2 bytes)"},                    // nor inside an escape
        {std::string(20u << 20, 'x'), 80, "\"" + std::string(80, 'x') + "...\" (20971520 bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteForLog(c.text, c.max), c.quoted) << c.quoted;
}

TEST(LogCapture, CollectsLinesWithLevelsAndRestoresTheSink)
{
    std::vector<std::string> outer;
    // This sink refers to a local list, so the previous one must be put back before the test ends.
    auto previous = Log::SetSink([&](LogLevel, LogId, std::string_view t) { outer.emplace_back(t); });
    {
        LogCapture capture;
        Log::Info("a");
        Log::Warning("b");
        Log::Error("c");
        EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"a", "b", "c"}));
        // The level selects exact matches: the error "c" is not included among warnings.
        EXPECT_EQ(capture.Texts(LogLevel::Warning), std::vector<std::string>{"b"});
    }
    Log::Info("after");
    Log::SetSink(std::move(previous));
    // The three captured lines never reached the outer sink.
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

} // namespace
} // namespace crease
