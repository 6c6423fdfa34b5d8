#include "core/LevelCode.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace crease {
namespace {

using test_files::ReadFile;

std::vector<std::filesystem::path> ShippedSources()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CREASE_SOURCE_DIR) / "assets/LevelSources"))
        if (entry.path().extension() == ".json")
            paths.push_back(entry.path());
    return paths;
}

// The promise a shared link rests on: every shipped level comes back byte for byte, short enough
// for a URL fragment.
TEST(LevelCode, EveryShippedSourceRoundTripsByteForByteInUnder2000Characters)
{
    const auto paths = ShippedSources();
    ASSERT_GE(paths.size(), 30u);
    std::size_t sourceBytes = 0, codeCharacters = 0;
    for (const auto& path : paths) {
        const std::string source = ReadFile(path);
        const std::string code = LevelCode::Encode(source);
        sourceBytes += source.size();
        codeCharacters += code.size();
        EXPECT_LT(code.size(), 2000u) << path.filename();
        const auto decoded = LevelCode::Decode(code);
        ASSERT_TRUE(decoded.ok) << path.filename() << ": " << decoded.error;
        EXPECT_EQ(decoded.source, source) << path.filename();
    }
    // Plain base64 would take 4 characters for every 3 bytes; the packing must beat the bytes.
    EXPECT_LT(codeCharacters, sourceBytes);
}

// The headless and browser tests of shared levels open this code: it must stay the shipped source's.
TEST(LevelCode, TheSharedLevelFixtureIsTheCodeOfTheShippedSecondLevel)
{
    const std::filesystem::path root(CREASE_SOURCE_DIR);
    std::string fixture = ReadFile(root / "tests/platform/headless/shared-level.code");
    while (!fixture.empty() && (fixture.back() == '\n' || fixture.back() == ' '))
        fixture.pop_back();
    EXPECT_EQ(fixture, LevelCode::Encode(ReadFile(root / "assets/LevelSources/Level2.json")))
        << "remake it: crease-levels code Level2 > tests/platform/headless/shared-level.code";
}

TEST(LevelCode, RoundTripsTextsThatStressThePacking)
{
    const std::vector<std::string> texts = {
        "",
        "a",
        std::string(1000, 'x'),                  // overlapping copies
        std::string("\0\x80\xff\n", 4),          // bytes of every kind
        std::string(200, 'a') + "b" + std::string(300, 'a'),
    };
    for (const auto& text : texts) {
        for (const char version : {LevelCode::VERSION, LevelCode::NEWEST_VERSION}) {
            const std::string code = LevelCode::Encode(text, version);
            EXPECT_EQ(code[0], version);
            const auto decoded = LevelCode::Decode(code);
            ASSERT_TRUE(decoded.ok) << decoded.error;
            EXPECT_EQ(decoded.source, text);
        }
    }
}

TEST(LevelCode, SurroundingWhitespaceIsIgnored)
{
    const std::string code = LevelCode::Encode("{\"outline\": []}");
    const auto decoded = LevelCode::Decode("  " + code + "\n");
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.source, "{\"outline\": []}");
}

TEST(LevelCode, BadTextsAreRefusedWithAMessage)
{
    const std::string good = LevelCode::Encode(ReadFile(ShippedSources().front()));
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "the level code is empty"},
        {"   ", "the level code is empty"},
        {"3AAAA", "the level code was made by a newer version of the game (version 3); update the game to play it"},
        {"{\"outline\": []}", "this is not a level code (a level code starts with 1)"},
        {"1AB%CD", "the level code has a character that cannot be in it at position 4"},
        {"1AAA", "the level code is cut short"},
        {good.substr(0, good.size() / 2), ""},
        {flipped, ""},
        {"1" + std::string(LevelCode::MAX_TEXT, 'A'), "the level code is too long (8193 characters; at most 8192)"},
        // A length far over the limit, before anything is unpacked.
        {LevelCode::Encode(std::string(LevelCode::MAX_SOURCE + 1, ' ')).substr(0, 13),
         "the level in the code is too large (32769 bytes; at most 32768)"},
    };
    for (const auto& c : cases) {
        const auto decoded = LevelCode::Decode(c.text);
        EXPECT_FALSE(decoded.ok) << c.text.substr(0, 40);
        EXPECT_TRUE(decoded.source.empty());
        if (c.error.empty())
            EXPECT_FALSE(decoded.error.empty()) << c.text.substr(0, 40);
        else
            EXPECT_EQ(decoded.error, c.error);
    }
}

// A code copied with one character wrong or with its end missing must never play as a different
// level: it is refused, or it is the very same level.
TEST(LevelCode, EveryOneCharacterChangeAndEveryTruncationIsCaught)
{
    const std::string original = ReadFile(ShippedSources().back());
    const std::string code = LevelCode::Encode(original);
    for (std::size_t i = 0; i < code.size(); ++i) {
        for (char c : {'A', 'z', '0', '-', '_'}) {
            if (code[i] == c)
                continue;
            std::string changed = code;
            changed[i] = c;
            // A copy may be moved to equal bytes elsewhere: the same level is no harm.
            const auto decoded = LevelCode::Decode(changed);
            EXPECT_TRUE(!decoded.ok || decoded.source == original) << "character " << i << " as " << c;
        }
        EXPECT_FALSE(LevelCode::Decode(code.substr(0, i)).ok) << "cut at " << i;
    }
}

// Hand-made packed streams that claim what they do not hold.
TEST(LevelCode, HostileStreamsAreRefused)
{
    // Body bytes → text, as the encoder writes them (no check computed: the stream fails first).
    const auto text = [](std::vector<unsigned char> body) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string out = "1";
        unsigned buffer = 0;
        int bits = 0;
        for (unsigned char b : body) {
            buffer = (buffer << 8) | b;
            bits += 8;
            while (bits >= 6) {
                bits -= 6;
                out.push_back(alphabet[(buffer >> bits) & 0x3F]);
            }
        }
        if (bits > 0)
            out.push_back(alphabet[(buffer << (6 - bits)) & 0x3F]);
        return out;
    };
    const std::vector<std::pair<std::vector<unsigned char>, std::string>> cases = {
        // size 4, a copy from 1 back before anything was written
        {{4, 0x81, 1, 0, 0, 0, 0}, "the level code is damaged (a copy reaches outside the level)"},
        // size 2, three literals
        {{2, 2, 'a', 'b', 'c', 0, 0, 0, 0}, "the level code is damaged (it holds more than it says)"},
        // size 1 with a varint of continuation bytes that never ends
        {{1, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "the level code is cut short"},
        // a size of 2^35 − 1: refused before anything is reserved
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, "the level in the code is too large (34359738367 bytes; at most 32768)"},
    };
    for (const auto& [body, error] : cases) {
        const auto decoded = LevelCode::Decode(text(body));
        EXPECT_FALSE(decoded.ok);
        EXPECT_EQ(decoded.error, error);
    }
}

} // namespace
} // namespace crease
