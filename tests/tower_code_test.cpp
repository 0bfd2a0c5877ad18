/*
 * Checks that a seed and a place survive the trip through towerCode and readTowerCode, that
 * damaged or malformed codes are refused for the expected reason, and that dailySeed and
 * endlessSeed keep to separate ranges of seeds. Codes come from towerCode or are written out by
 * hand, then are read back and compared. The tests share only the constant alphabet below, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "generator/tower_code.h"
#include "generator/tower_generator.h"

namespace {

// Thirty-one symbols: the digits and capitals without 0, 1, I, L and O. As a std::string it is
// looped over without the closing NUL that a char array would add as one more symbol.
const std::string SYMBOLS = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

TEST(TowerCode, ACodeNamesItsSeedAndPlaceExactly) {
    // The ends of the 64-bit range, and 30 and 31, the two sides of a carry in base 31.
    const uint64_t seeds[] = {
        0,         1, 30, 31, 20250314, 100000000, 887503680, 0x123456789ABCDEFull, UINT64_MAX - 1,
        UINT64_MAX};
    const int places[] = {RUN_PLACE_FIRST, 2, 31, 32, 500, RUN_PLACE_LAST};
    for (uint64_t seed : seeds) {
        for (int place : places) {
            const std::string code = towerCode(seed, place).text;
            SCOPED_TRACE(code);
            ASSERT_GE(code.size(), static_cast<size_t>(TOWER_CODE_SHORTEST));
            ASSERT_LE(code.size(), static_cast<size_t>(TOWER_CODE_LONGEST));
            EXPECT_EQ(code.find_first_not_of(SYMBOLS), std::string::npos);
            const TowerCodeReading reading = readTowerCode(code.c_str());
            // Stops the test here, since the seed and place of a refused reading say nothing.
            ASSERT_TRUE(reading.valid) << reading.reason;
            EXPECT_EQ(reading.seed, seed);
            EXPECT_EQ(reading.place, place);
        }
    }
    // The lengths a player meets: a date's run in eight symbols, the game's own runs in nine.
    EXPECT_EQ(std::strlen(towerCode(20250314, 1).text), 8u);
    EXPECT_EQ(std::strlen(towerCode(endlessSeed(0), 1).text), 9u);
    EXPECT_EQ(std::strlen(towerCode(endlessSeed(UINT64_MAX), RUN_PLACE_LAST).text), 9u);
    EXPECT_EQ(std::strlen(towerCode(UINT64_MAX, 1).text), 16u);
    // A place just outside the run, at either end, gives an empty text instead of a code.
    EXPECT_EQ(towerCode(5, 0).text[0], '\0');
    EXPECT_EQ(towerCode(5, RUN_PLACE_LAST + 1).text[0], '\0');

    // As a player types it: small letters, groups split by dashes or spaces.
    const std::string code = towerCode(20250314, 3).text;
    std::string typed;
    for (size_t i = 0; i < code.size(); ++i) {
        // Puts a dash and a space together before the fifth symbol, so two separators in a row
        // must be skipped too.
        typed += i == 4 ? "- " : "";
        typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    }
    const TowerCodeReading reading = readTowerCode(typed.c_str());
    ASSERT_TRUE(reading.valid) << typed << ": " << reading.reason;
    EXPECT_EQ(reading.seed, 20250314u);
    EXPECT_EQ(reading.place, 3);
}

TEST(TowerCode, EverySingleSlipIsRefusedAsOneThatDoesNotCheck) {
    for (const auto& [seed, place] :
         {std::pair<uint64_t, int>{20250314, 1}, {endlessSeed(42), 17}, {UINT64_MAX, 961}}) {
        const std::string code = towerCode(seed, place).text;
        int refused = 0;
        for (size_t i = 0; i < code.size(); ++i) {
            for (char symbol : SYMBOLS) {
                if (symbol == code[i]) {
                    continue;
                }
                std::string wrong = code;
                wrong[i] = symbol;
                const TowerCodeReading reading = readTowerCode(wrong.c_str());
                EXPECT_FALSE(reading.valid) << wrong;
                // Counts the refusals that give this very reason; a slip refused as too large,
                // say, would leave the total short.
                refused += std::string(reading.reason).find("does not check") != std::string::npos;
            }
            // Equal neighbours are passed over, as swapping them gives back the same, valid code.
            if (i + 1 < code.size() && code[i] != code[i + 1]) {
                std::string swapped = code;
                std::swap(swapped[i], swapped[i + 1]);
                EXPECT_FALSE(readTowerCode(swapped.c_str()).valid) << swapped;
            }
        }
        // Each position has 30 wrong symbols, so a code of eight symbols must be refused 8 * 30 =
        // 240 times.
        EXPECT_EQ(refused, static_cast<int>(code.size() * (SYMBOLS.size() - 1))) << code;
        // A symbol left out or one too many.
        EXPECT_FALSE(readTowerCode(code.substr(1).c_str()).valid);
        EXPECT_FALSE(readTowerCode(code.substr(0, code.size() - 1).c_str()).valid);
        EXPECT_FALSE(readTowerCode(("K" + code).c_str()).valid);
    }
}

// The cases run from no text at all to bytes outside ASCII. The literal with 0xC3 is split before
// its D, which would otherwise be read as one more hex digit of the escape.
TEST(TowerCode, ABadCodeIsRefusedWithItsReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {nullptr, "the code is empty"},
        {"", "the code is empty"},
        {" - -", "the code is empty"},
        {"23A", "too short"},
        {"2345678923456789A", "too long"},
        {"234567892345678923456789", "too long"},
        {"AB0D", "'0' is not in tower codes"},
        {"ABOD", "'O' is not in tower codes"},
        {"AB1D", "'1' is not in tower codes"},
        {"ABID", "'I' is not in tower codes"},
        {"ABlD", "'l' is not in tower codes"},
        {"AB_D", "'_' is not in tower codes"},
        {"AB\tD", "the byte 0x09 is not in tower codes"},
        {"AB\xC3\x98"
         "D",
         "the byte 0xC3 is not in tower codes"},
    };
    for (const auto& c : cases) {
        const TowerCodeReading reading = readTowerCode(c.text);
        // A null pointer must not be streamed as a C string, so the message names it instead.
        EXPECT_FALSE(reading.valid) << (c.text ? c.text : "(null)");
        EXPECT_NE(std::string(reading.reason).find(c.reason), std::string::npos)
            << (c.text ? c.text : "(null)") << ": " << reading.reason;
    }
    // A seed beyond 64 bits: of the 31 check symbols after it exactly one checks, and that code
    // is refused for its size.
    int tooLarge = 0;
    for (char check : SYMBOLS) {
        // Thirteen digits in base 31 reach 31^13 - 1, about 2.4e19, while 64 bits end near 1.8e19.
        const std::string code = std::string(13, 'Z') + "22" + check;
        const TowerCodeReading reading = readTowerCode(code.c_str());
        EXPECT_FALSE(reading.valid);
        tooLarge += std::string(reading.reason).find("too large") != std::string::npos;
    }
    EXPECT_EQ(tooLarge, 1);
}

TEST(TowerCode, TheTowerOfTheDayComesFromTheDate) {
    uint64_t seed = 0;
    ASSERT_TRUE(dailySeed(2025, 3, 14, seed));
    // The date's decimal digits are the seed: 2025 * 10000 + 3 * 100 + 14 = 20250314.
    EXPECT_EQ(seed, 20250314u);
    // Pins the encoding itself: a change made alike to writing and reading would still pass the
    // round trips above, but not this.
    EXPECT_STREQ(towerCode(seed, 1).text, "QXS5Y22M");
    const struct {
        int year, month, day;
        bool valid;
    } dates[] = {
        {2024, 2, 29, true},  {2000, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false},
        {2023, 4, 31, false}, {2023, 12, 31, true}, {2023, 13, 1, false}, {2023, 0, 1, false},
        {2023, 1, 0, false},  {0, 1, 1, false},     {9999, 12, 31, true}, {10000, 1, 1, false},
    };
    for (const auto& d : dates) {
        // No date gives 7, so a refused date that wrote to the seed would show.
        uint64_t daily = 7;
        EXPECT_EQ(dailySeed(d.year, d.month, d.day, daily), d.valid)
            << d.year << "-" << d.month << "-" << d.day;
        if (!d.valid) {
            EXPECT_EQ(daily, 7u); // left alone
        }
    }
    // A run of the game's own never plays the towers of a day.
    for (uint64_t entropy : {0ull, 1ull, 99991231ull, 0x8000000000000000ull, ~0ull}) {
        // 99991231 is the seed of 9999-12-31, the last date accepted, so a greater seed can belong
        // to no day.
        EXPECT_GT(endlessSeed(entropy), 99991231u) << entropy;
    }
}

} // namespace
