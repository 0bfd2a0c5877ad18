/*
 * Turns a seed and a place into a short text and back, and makes the seeds of dated and endless
 * runs. towerCode writes the seed in base 31, highest digit first, then two digits for the place
 * and one for the check; readTowerCode tests symbols, length and check before it rebuilds the
 * numbers, and stops at the first fault. Both share SYMBOLS and checkValue, so a change to the
 * symbols' order, the weights or the layout changes what codes already written down mean.
 */
#include "generator/tower_code.h"

#include <cstdio>

#include "generator/tower_run.h"

namespace {

constexpr char SYMBOLS[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr uint64_t BASE = sizeof SYMBOLS - 1;
static_assert(BASE == 31, "a prime base: the check then catches every single slip");
// Two symbols hold the place.
static_assert(RUN_PLACE_LAST - RUN_PLACE_FIRST + 1 == BASE * BASE);
constexpr int32_t PLACE_SYMBOLS = 2;

// Symbols left out of the set, such as 0 or O, give -1 and are not mapped to a look-alike.
int32_t symbolValue(char symbol) {
    if (symbol >= 'a' && symbol <= 'z') {
        symbol = static_cast<char>(symbol - 'a' + 'A');
    }
    for (int32_t value = 0; value < static_cast<int32_t>(BASE); ++value) {
        if (SYMBOLS[value] == symbol) {
            return value;
        }
    }
    return -1;
}

// The check makes sum(weight x value) a multiple of 31, each symbol weighted by its place counted
// from the end (the check 1, the symbol before it 2, ...): a single wrong symbol or two
// neighbours swapped always break it, and a leading 2 (a zero) changes neither seed nor check.
int32_t checkValue(const int32_t* values, int32_t count) {
    // Values 1, 0, 0 weigh 4 x 1 = 4, so the check is 31 - 4 = 27 and the code reads 322W. The
    // outer remainder turns 31 into 0 when the sum is already a multiple.
    uint64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += static_cast<uint64_t>(count - i + 1) * static_cast<uint64_t>(values[i]);
    }
    return static_cast<int32_t>((BASE - sum % BASE) % BASE);
}

// The reset drops any seed or place already read. It runs before the copy, so reason must not
// point into reading.
void refuse(TowerCodeReading& reading, const char* reason) {
    reading = TowerCodeReading{};
    std::snprintf(reading.reason, sizeof reading.reason, "%s", reason);
}

} // namespace

TowerCode towerCode(uint64_t seed, int32_t place) {
    TowerCode code;
    if (place < RUN_PLACE_FIRST || place > RUN_PLACE_LAST) {
        return code;
    }
    int32_t values[TOWER_CODE_LONGEST];
    int32_t digits[TOWER_CODE_LONGEST];
    int32_t seedDigits = 0;
    // The loop runs at least once so that seed 0 still gets a digit: at the first place it reads
    // 2222. The largest 64-bit seed takes 13 digits, which with place and check fills the 16.
    do {
        digits[seedDigits++] = static_cast<int32_t>(seed % BASE);
        seed /= BASE;
    } while (seed > 0);
    int32_t count = 0;
    while (seedDigits > 0) {
        values[count++] = digits[--seedDigits];
    }
    const int32_t placeValue = place - RUN_PLACE_FIRST;
    values[count++] = placeValue / static_cast<int32_t>(BASE);
    values[count++] = placeValue % static_cast<int32_t>(BASE);
    values[count] = checkValue(values, count);
    for (int32_t i = 0; i <= count; ++i) {
        code.text[i] = SYMBOLS[values[i]];
    }
    return code;
}

TowerCodeReading readTowerCode(const char* text) {
    TowerCodeReading reading;
    int32_t values[TOWER_CODE_LONGEST + 1];
    int32_t count = 0;
    for (const char* at = text ? text : ""; *at != '\0'; ++at) {
        const char symbol = *at;
        if (symbol == ' ' || symbol == '-') {
            continue;
        }
        const int32_t value = symbolValue(symbol);
        if (value < 0) {
            char reason[TOWER_CODE_REASON_SIZE];
            const unsigned char byte = static_cast<unsigned char>(symbol);
            if (byte > ' ' && byte < 0x7F) {
                std::snprintf(reason, sizeof reason,
                              "'%c' is not in tower codes, which have 2 to 9 and the letters but "
                              "I, L and O",
                              symbol);
            } else {
                std::snprintf(reason, sizeof reason,
                              "the byte 0x%02X is not in tower codes, which have 2 to 9 and the "
                              "letters but I, L and O",
                              byte);
            }
            refuse(reading, reason);
            return reading;
        }
        // values has room for 17: an 18th symbol is refused here before it is written past the
        // end, a 17th after the loop.
        if (count > TOWER_CODE_LONGEST) {
            refuse(reading, "the code is too long: a tower code has at most 16 symbols");
            return reading;
        }
        values[count++] = value;
    }
    if (count == 0) {
        refuse(reading, "the code is empty");
        return reading;
    }
    if (count > TOWER_CODE_LONGEST) {
        refuse(reading, "the code is too long: a tower code has at most 16 symbols");
        return reading;
    }
    if (count < TOWER_CODE_SHORTEST) {
        refuse(reading, "the code is too short: a tower code has at least 4 symbols");
        return reading;
    }
    const int32_t dataCount = count - 1;
    if (checkValue(values, dataCount) != values[dataCount]) {
        refuse(reading, "the code does not check: a symbol is mistyped, missing or swapped");
        return reading;
    }
    uint64_t seed = 0;
    const int32_t seedCount = dataCount - PLACE_SYMBOLS;
    for (int32_t i = 0; i < seedCount; ++i) {
        const uint64_t value = static_cast<uint64_t>(values[i]);
        // Tested before multiplying, since 13 base-31 digits can exceed 64 bits and would wrap
        // round to another tower's seed.
        if (seed > (UINT64_MAX - value) / BASE) {
            refuse(reading, "the code names no tower: its seed is too large");
            return reading;
        }
        seed = seed * BASE + value;
    }
    reading.valid = true;
    reading.seed = seed;
    reading.place =
        RUN_PLACE_FIRST + values[seedCount] * static_cast<int32_t>(BASE) + values[seedCount + 1];
    return reading;
}

bool dailySeed(int32_t year, int32_t month, int32_t day, uint64_t& seed) {
    static constexpr int32_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index is in range; seed is left unwritten on failure.
    if (day > DAYS[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return false;
    }
    // Year 4, month 2, day 29 gives 40229; two decimal digits each for month and day keep dates
    // from sharing a seed.
    seed = static_cast<uint64_t>(year) * 10000 + static_cast<uint64_t>(month) * 100 +
           static_cast<uint64_t>(day);
    return true;
}

uint64_t endlessSeed(uint64_t entropy) {
    // Above every date's seed (99991231 at the most) and below 31^6, where codes grow a symbol.
    constexpr uint64_t LOWEST = 100000000;
    // 31^6 is 887503681, and LOWEST is above 31^5, so the seed has exactly six digits; place and
    // check make nine.
    constexpr uint64_t BEYOND = BASE * BASE * BASE * BASE * BASE * BASE;
    return LOWEST + entropy % (BEYOND - LOWEST);
}
