#pragma once
// A tower's code, short enough to read out and type by hand: the seed of its run and its place in
// the run, in symbols that cannot be taken for each other (no 0, 1, I, L or O), with a check
// symbol at the end so that a mistyped code is refused rather than played as another tower. And
// the seed of the tower of the day, the same for every player on that date.

#include <cstdint>

constexpr int32_t TOWER_CODE_LONGEST = 16; // a 64-bit seed; the game's own runs take 9 or fewer
constexpr int32_t TOWER_CODE_SHORTEST = 4;
constexpr int32_t TOWER_CODE_REASON_SIZE = 96;

struct TowerCode {
    char text[TOWER_CODE_LONGEST + 1] = {};
};

// The code of the tower at place (RUN_PLACE_FIRST..RUN_PLACE_LAST) of the run of seed; empty for a
// place outside them.
TowerCode towerCode(uint64_t seed, int32_t place);

struct TowerCodeReading {
    bool valid = false;
    uint64_t seed = 0;
    int32_t place = 0;
    char reason[TOWER_CODE_REASON_SIZE] = {}; // why the code was refused, as a sentence
};

// Reads a code as a player types it: small letters count as capitals, spaces and dashes between
// the symbols are passed over. Null reads as empty.
TowerCodeReading readTowerCode(const char* text);

// The seed of the tower of the day for a date of the calendar: year x 10000 + month x 100 + day.
// False for a day that no calendar has (years 1 to 9999).
bool dailySeed(int32_t year, int32_t month, int32_t day, uint64_t& seed);

// A seed for a run of endless towers from any 64 bits: never a date's seed, and always one whose
// codes have nine symbols.
uint64_t endlessSeed(uint64_t entropy);
