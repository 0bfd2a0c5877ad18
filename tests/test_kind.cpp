#include "tests/test_kind.h"

#include <cstdio>
#include <cstring>

namespace {

struct NamedKind {
    const char* pattern;
    TestKind kind;
};

// Filled before main by the files' TEST_KIND lines; a fixed table, as the suite names few.
constexpr int MAX_NAMED_KINDS = 128;
NamedKind namedKinds[MAX_NAMED_KINDS];
int namedKindCount = 0;

const char* labelOf(TestKind kind) {
    switch (kind) {
    case TEST_PROGRAM:
        return "program";
    case TEST_DRAWN:
        return "drawn";
    default:
        return "quick";
    }
}

} // namespace

int nameTestKind(const char* pattern, TestKind kind) {
    if (namedKindCount == MAX_NAMED_KINDS) {
        std::fprintf(stderr, "tests: more than %d test kinds are named; raise MAX_NAMED_KINDS\n",
                     MAX_NAMED_KINDS);
        return -1;
    }
    namedKinds[namedKindCount] = {pattern, kind};
    return namedKindCount++;
}

bool listTestKinds() {
    if (namedKindCount == MAX_NAMED_KINDS) {
        return false; // a kind was lost: better no list than a wrong one
    }
    for (int i = 0; i < namedKindCount; ++i) {
        std::printf("%s %s\n", namedKinds[i].pattern, labelOf(namedKinds[i].kind));
    }
    return true;
}
