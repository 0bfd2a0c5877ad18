#pragma once
// A test's kind sets how long it may take before it counts as hung. A test file names the kind of
// its suites (or of one test) beside them; CMakeLists.txt asks the built suite for the kinds
// (`lumenspire_tests --list-test-kinds`) and gives each test the time limit and the CTest label of
// its kind, so `ctest -L program` runs the tests that start the program. A test of no named kind
// is a quick one.
//
//   TEST_KIND("Shell", TEST_PROGRAM);                         every test of the suite Shell
//   TEST_KIND("FrameAllocations.AWholeGame", TEST_DRAWN);     one test, by its name's start

enum TestKind {
    TEST_QUICK,   // runs in the test's own process in well under a second
    TEST_PROGRAM, // starts the program, the harness, a tool or a server of its own
    TEST_DRAWN,   // plays whole games drawing every frame
};

// Records the kind for a suite ("Suite") or the tests whose names start so ("Suite.Name").
int nameTestKind(const char* pattern, TestKind kind);

// Prints each named kind as "pattern label", a line each; false when a kind could not be kept.
bool listTestKinds();

#define TEST_KIND_JOIN2(a, b) a##b
#define TEST_KIND_JOIN(a, b) TEST_KIND_JOIN2(a, b)
#define TEST_KIND(pattern, kind)                                                                   \
    [[maybe_unused]] static const int TEST_KIND_JOIN(testKindOfLine, __LINE__) =                   \
        nameTestKind(pattern, kind)
