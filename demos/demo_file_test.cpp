// The demo file over plain bytes: what is written reads back frame for frame, and every way a
// file can be wrong is found with the frame where the replay has to stop.

#include "demos/demo_file.h"

#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Settings and seed differ from DemoHeader's defaults, so a field that is not carried over shows
// up. The run stays at kind 0 with no day, which the scan accepts.
DemoHeader sampleHeader() {
    DemoHeader header;
    std::strcpy(header.gameVersion, "1.0");
    header.seed = 0xDEADBEEF;
    header.resolutionIndex = 1;
    header.colorDepth = 24;
    header.filtering = 2;
    return header;
}

// A varied game: frame times that change now and then, keys held and let go, motion of every
// size, the wheel, buttons, a switch away from the window now and then, and a digest every 60th
// frame.
std::vector<DemoFrame> sampleFrames(int count) {
    std::vector<DemoFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        DemoFrame& frame = frames[i];
        // Keys and buttons are states that last until they change, so they carry on from the frame
        // before; motion and wheel start at 0 in each frame.
        if (i > 0) {
            std::memcpy(frame.keys, frames[i - 1].keys, 256);
            std::memcpy(frame.mouse.buttons, frames[i - 1].mouse.buttons, 8);
        }
        // The time changes at every seventh frame and back at the one after, so most frames leave
        // it out.
        const float seconds = i == 0 ? 0.75f : (i % 7 == 0 ? 0.02f : 1.0f / 60.0f);
        std::memcpy(&frame.frameFactorBits, &seconds, 4);
        // Toggles one key now and then: key 111 at i = 3, key 6 at i = 14.
        if (i % 11 == 3) {
            frame.keys[(i * 37) % 256] ^= 0x80;
        }
        if (i == 50) {
            std::memset(frame.keys, 0x80, 256); // every key at once
        }
        // Five keys are already down before i = 50, so that frame stores 251 changes. Here all 256
        // change at once, the most a frame can hold, with a count byte of 255.
        if (i == 51) {
            std::memset(frame.keys, 0, 256);
        }
        // The different periods give frames in which one axis moves alone: i = 3 has dx 19 and dy
        // 0, i = 5 has dx 0 and dy -5. Both counts have to come back then as well.
        frame.mouse.dx = i % 5 == 0 ? 0 : (i * 13) % 41 - 20;
        frame.mouse.dy = i % 3 == 0 ? 0 : -(i % 17);
        frame.mouse.wheel = i % 40 == 0 ? -120 : 0;
        // The extremes take five varint bytes each, with 0x0F as the last, the largest value
        // getVarint lets through there.
        if (i == 10) {
            frame.mouse.dx = INT32_MIN;
            frame.mouse.dy = INT32_MAX;
        }
        if (i % 9 == 4) {
            frame.mouse.buttons[i % 8] ^= 0x80;
        }
        frame.focusLost = i % 53 == 7;
        frame.hasDigest = (i + 1) % DEMO_DIGEST_INTERVAL == 0;
        // Without a digest the field is 0, as decodeFrame leaves it, so expectSameFrame can
        // compare it in each frame. The product may wrap; it just has to differ from one digest to
        // the next.
        frame.digest = frame.hasDigest ? 0x0123456789ABCDEFull * static_cast<uint64_t>(i) : 0;
    }
    return frames;
}

struct Encoded {
    std::vector<uint8_t> bytes;
    std::vector<size_t> chunkStarts; // where each chunk begins
    size_t endStart = 0;             // where the end record begins
};

// Builds a whole demo in memory in the order a recording needs: header, chunks as they fill up,
// the rest, end record. The noted offsets let the tests cut or change the file at a known place.
Encoded encode(const DemoHeader& header, const std::vector<DemoFrame>& frames) {
    Encoded encoded;
    uint8_t head[DEMO_HEADER_MAX];
    const size_t length = encodeDemoHeader(header, head);
    encoded.bytes.assign(head, head + length);
    // Being static keeps the writer's buffer of more than 16000 bytes off the stack. The
    // assignment then clears what an earlier call left, or the first frame would be packed against
    // another demo's keys.
    static DemoChunkWriter writer;
    writer = DemoChunkWriter();
    // Notes the chunk's start before appending it, and copies the bytes at once, as seal returns a
    // view of a buffer that the next add overwrites.
    auto flush = [&] {
        encoded.chunkStarts.push_back(encoded.bytes.size());
        const auto chunk = writer.seal();
        encoded.bytes.insert(encoded.bytes.end(), chunk.begin(), chunk.end());
    };
    for (const DemoFrame& frame : frames) {
        if (writer.add(frame)) {
            flush();
        }
    }
    // The last chunk is seldom full. After an exact multiple of 30 frames there is none left, and
    // sealing an empty one would make the scan refuse it.
    if (!writer.empty()) {
        flush();
    }
    encoded.endStart = encoded.bytes.size();
    uint8_t end[DEMO_END_SIZE];
    // The call that gives the length also fills end; it runs before insert starts to copy, so the
    // record is complete by then.
    encoded.bytes.insert(encoded.bytes.end(), end, end + encodeDemoEnd(writer.framesAdded(), end));
    return encoded;
}

// Compares field by field, so that a failure tells which part of the frame was lost.
void expectSameFrame(const DemoFrame& a, const DemoFrame& b) {
    EXPECT_EQ(a.frameFactorBits, b.frameFactorBits);
    EXPECT_EQ(std::memcmp(a.keys, b.keys, 256), 0);
    EXPECT_EQ(a.mouse.dx, b.mouse.dx);
    EXPECT_EQ(a.mouse.dy, b.mouse.dy);
    EXPECT_EQ(a.mouse.wheel, b.mouse.wheel);
    EXPECT_EQ(std::memcmp(a.mouse.buttons, b.mouse.buttons, 8), 0);
    EXPECT_EQ(a.focusLost, b.focusLost);
    EXPECT_EQ(a.hasDigest, b.hasDigest);
    EXPECT_EQ(a.digest, b.digest);
}

} // namespace

// 200 frames make six full chunks and one of 20, so changes also have to carry over from chunk to
// chunk.
TEST(DemoFile, WhatIsWrittenReadsBackFrameForFrame) {
    const std::vector<DemoFrame> frames = sampleFrames(200);
    const Encoded encoded = encode(sampleHeader(), frames);
    const DemoScan scan = scanDemo(encoded.bytes);
    ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    EXPECT_EQ(scan.playableFrames, 200u);
    EXPECT_EQ(scan.header.seed, 0xDEADBEEFu);
    EXPECT_EQ(scan.header.resolutionIndex, 1);
    EXPECT_EQ(scan.header.colorDepth, 24);
    EXPECT_EQ(scan.header.filtering, 2);
    EXPECT_STREQ(scan.header.gameVersion, "1.0");
    EXPECT_EQ(encoded.chunkStarts.size(), 7u); // 200 frames in chunks of 30

    DemoFrameReader reader(encoded.bytes, scan);
    // One frame is used for the whole run, so a field that next failed to overwrite would keep its
    // old value and show up.
    DemoFrame frame;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.next(frame));
        expectSameFrame(frame, frames[i]);
    }
    EXPECT_FALSE(reader.next(frame));
    EXPECT_EQ(reader.framesRead(), 200u);

    // A quiet frame costs one byte: nothing changed, no digest.
    DemoFrame still = frames[1];
    // Frame 1 has no digest and no lost focus, so without motion nothing but the flags byte is
    // left once the first copy has stored its time.
    still.mouse.dx = still.mouse.dy = still.mouse.wheel = 0;
    const std::vector<DemoFrame> quiet(100, still);
    // The bound is 269 bytes. The file takes 241, as its header is 53 bytes long and not the 81
    // allowed for; one more byte per frame would add 100 and fail.
    EXPECT_LE(encode(sampleHeader(), quiet).bytes.size(),
              100u + 4 + DEMO_HEADER_MAX + 4 * DEMO_CHUNK_HEAD + DEMO_END_SIZE);
}

TEST(DemoFile, EachWayAFileIsWrongIsFoundWithTheFrameWhereItStops) {
    const Encoded good = encode(sampleHeader(), sampleFrames(100)); // chunks from 1, 31, 61, 91
    // Changes a copy, so each case starts from the same good file and has just one thing wrong.
    auto with = [&](auto change) {
        std::vector<uint8_t> bytes = good.bytes;
        change(bytes);
        return bytes;
    };
    // Resolution 3 is the first beyond the range. The header is encoded afresh and so has a right
    // checksum; otherwise the scan would stop at the damage and not reach the settings.
    DemoHeader badSettings = sampleHeader();
    badSettings.resolutionIndex = 3;
    // These headers too are encoded with a right checksum, so that the run itself is what gets
    // refused.
    auto runOf = [](int32_t kind, uint64_t seed, int32_t place, uint32_t day) {
        DemoHeader header = sampleHeader();
        header.runKind = kind;
        header.runSeed = seed;
        header.runPlace = place;
        header.runDay = day;
        return encode(header, sampleFrames(3)).bytes;
    };
    // The changed bytes follow the layout: 8 is the low byte of the version, 18 lies in the seed
    // behind the text "1.0", and 8 bytes into a chunk is its frame count. The two version cases
    // leave the checksum wrong and still have to be reported by version.
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        DemoProblem problem;
        uint32_t playable;
        const char* says;
    } cases[] = {
        {"empty", {}, DEMO_EMPTY, 0, "the file is empty"},
        {"foreign",
         {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         DEMO_FOREIGN,
         0,
         "the file is not a demo of this game"},
        {"older format", with([](auto& b) { b[8] = 0; }), DEMO_OLD_VERSION, 0,
         "the demo is of format version 0, which this game no longer plays (it plays versions 1 "
         "to 2)"},
        {"newer format", with([](auto& b) { b[8] = 7; }), DEMO_NEWER_VERSION, 0,
         "the demo is of format version 7, from a later game (this one plays versions 1 to 2)"},
        {"header damaged", with([](auto& b) { b[18] ^= 1; }), DEMO_HEADER_DAMAGED, 0,
         "the demo's header is damaged"},
        {"header cut off", with([](auto& b) { b.resize(20); }), DEMO_HEADER_DAMAGED, 0,
         "the demo's header is damaged"},
        {"settings no launcher gives", encode(badSettings, sampleFrames(3)).bytes,
         DEMO_BAD_SETTINGS, 0,
         "the demo's header names settings the launcher cannot choose (size 3, colours 24, "
         "filtering 2)"},
        {"a run of no kind", runOf(7, 5, 1, 0), DEMO_BAD_RUN, 0,
         "the demo's header names a run the game cannot start (kind 7, place 1, day 0)"},
        {"a place no code names", runOf(1, 123456789, 962, 20261219), DEMO_BAD_RUN, 0,
         "the demo's header names a run the game cannot start (kind 1, place 962, day 20261219)"},
        {"a tower of the day of no date", runOf(2, 20260230, 1, 0), DEMO_BAD_RUN, 0,
         "the demo's header names a run the game cannot start (kind 2, place 1, day 0)"},
        {"a day of no date", runOf(0, 0, 0, 20261232), DEMO_BAD_RUN, 0,
         "the demo's header names a run the game cannot start (kind 0, place 0, day 20261232)"},
        {"cut off in a chunk", with([&](auto& b) { b.resize(good.chunkStarts[2] + 40); }),
         DEMO_CUT_OFF, 60,
         "the demo is cut off in the chunk from frame 61; it plays up to frame 60"},
        {"cut off in a chunk's head", with([&](auto& b) { b.resize(good.chunkStarts[1] + 9); }),
         DEMO_CUT_OFF, 30,
         "the demo is cut off in the chunk from frame 31; it plays up to frame 30"},
        {"cut off in a chunk's tag", with([&](auto& b) { b.resize(good.chunkStarts[3] + 2); }),
         DEMO_CUT_OFF, 90,
         "the demo is cut off in the chunk from frame 91; it plays up to frame 90"},
        {"a byte changed in a chunk", with([&](auto& b) { b[good.chunkStarts[1] + 30] ^= 0x10; }),
         DEMO_CHUNK_DAMAGED, 30,
         "the demo is damaged in the chunk from frame 31 (its checksum is wrong); it plays up to "
         "frame 30"},
        {"a chunk's frame count changed", with([&](auto& b) { b[good.chunkStarts[2] + 8] = 29; }),
         DEMO_CHUNK_DAMAGED, 60,
         "the demo is damaged in the chunk from frame 61 (its checksum is wrong); it plays up to "
         "frame 60"},
        {"no end record", with([&](auto& b) { b.resize(good.endStart); }), DEMO_NO_END, 100,
         "the demo stops after frame 100 without its end record (the recording was cut short); "
         "it plays up to frame 100"},
        {"bytes after the end", with([](auto& b) { b.push_back(0); }), DEMO_TRAILING, 100,
         "the demo has bytes after its end record, which are left alone; it plays all 100 "
         "frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DemoScan scan = scanDemo(c.bytes);
        EXPECT_EQ(scan.problem, c.problem);
        EXPECT_EQ(scan.playableFrames, c.playable);
        EXPECT_EQ(describeDemoProblem(scan), c.says);
        // No case here is DEMO_OK, so the problem's place in the enum alone decides whether the
        // file is refused.
        EXPECT_EQ(scan.refused(), c.problem <= DEMO_BAD_RUN);
        // What is playable reads, and nothing more.
        DemoFrameReader reader(c.bytes, scan);
        DemoFrame frame;
        uint32_t read = 0;
        while (reader.next(frame)) {
            ++read;
        }
        // The reader has to stop by itself at the frame the scan named, and must not touch a
        // refused file, even the empty one.
        EXPECT_EQ(read, scan.refused() ? 0u : c.playable);
    }
}

// The run a demo starts with reads back from its header; a demo of the first format, which has
// none, starts at the title screen and still plays.
TEST(DemoFile, TheHeaderKeepsTheRunAndADemoOfTheFirstFormatStillReads) {
    // The eight bytes of the run's seed all differ, so a swapped or lost one shows. Place 961 is
    // accepted, while the cases above have 962 refused.
    DemoHeader code = sampleHeader();
    code.runKind = 3;
    code.runSeed = 0xFEDCBA9876543210ull;
    code.runPlace = 961;
    code.runDay = 20240229; // a leap day
    // encodeDemoHeader leaves the run out of a version 1 header, so the values set here have to
    // read back as 0.
    DemoHeader first = sampleHeader();
    first.formatVersion = 1;
    first.runKind = 1; // a first-format header has no place for them
    first.runSeed = 99;
    for (const DemoHeader& header : {code, first}) {
        SCOPED_TRACE(header.formatVersion);
        // 70 frames cover three chunks, the frames in which all keys change, and one digest, so
        // both formats go through the same frame code.
        const std::vector<DemoFrame> frames = sampleFrames(70);
        const Encoded encoded = encode(header, frames);
        const DemoScan scan = scanDemo(encoded.bytes);
        ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
        EXPECT_EQ(scan.header.formatVersion, header.formatVersion);
        EXPECT_EQ(scan.header.seed, 0xDEADBEEFu);
        EXPECT_EQ(scan.header.filtering, 2);
        const bool hasRun = header.formatVersion >= 2;
        EXPECT_EQ(scan.header.runKind, hasRun ? 3 : 0);
        EXPECT_EQ(scan.header.runSeed, hasRun ? 0xFEDCBA9876543210ull : 0u);
        EXPECT_EQ(scan.header.runPlace, hasRun ? 961 : 0);
        EXPECT_EQ(scan.header.runDay, hasRun ? 20240229u : 0u);
        DemoFrameReader reader(encoded.bytes, scan);
        DemoFrame frame;
        for (const DemoFrame& written : frames) {
            ASSERT_TRUE(reader.next(frame));
            expectSameFrame(frame, written);
        }
        EXPECT_FALSE(reader.next(frame));
    }
}

// Frames that do not read even though the checksum holds: a file written by a faulty program
// stops there as well.
TEST(DemoFile, AChunkWhoseFramesDoNotReadStopsTheReplay) {
    const Encoded good = encode(sampleHeader(), sampleFrames(60));
    const size_t chunk = good.chunkStarts[1];
    // Changes the second chunk and then computes its checksum anew, as seal does: 14 bytes of
    // head, then the payload. Without that the scan would report DEMO_CHUNK_DAMAGED before looking
    // at the frames.
    auto resealed = [&](auto change) {
        std::vector<uint8_t> bytes = good.bytes;
        change(bytes);
        uint32_t payload;
        std::memcpy(&payload, &bytes[chunk + 10], 4);
        uint32_t checksum = fnv1a32(FNV32_START, &bytes[chunk], 14);
        checksum = fnv1a32(checksum, &bytes[chunk + DEMO_CHUNK_HEAD], payload);
        std::memcpy(&bytes[chunk + 14], &checksum, 4);
        return scanDemo(bytes);
    };
    // The first payload byte holds the flags of frame 31, and 0x80 is the one bit that
    // FRAME_ALL_FLAGS leaves out.
    const DemoScan unknownFlag = resealed([&](auto& b) { b[chunk + DEMO_CHUNK_HEAD] = 0x80; });
    EXPECT_EQ(unknownFlag.problem, DEMO_CHUNK_BROKEN);
    EXPECT_EQ(unknownFlag.playableFrames, 30u);
    EXPECT_EQ(describeDemoProblem(unknownFlag),
              "the demo's chunk from frame 31 does not read as frames; it plays up to frame 30");
    // The chunk now claims to start at frame 40, while the 30 frames before it call for 31. Its
    // frames alone would still read.
    const DemoScan wrongFirstFrame = resealed([&](auto& b) { b[chunk + 4] = 40; });
    EXPECT_EQ(wrongFirstFrame.problem, DEMO_CHUNK_BROKEN);
    EXPECT_EQ(wrongFirstFrame.playableFrames, 30u);
}

// Writer and scan share these functions, so a wrong constant would go unnoticed in the other
// tests, where both sides would still agree. Fixed results catch it.
TEST(DemoFile, FnvHashesMatchTheirPublishedValues) {
    // With no bytes to take in, the hash stays at its start.
    EXPECT_EQ(fnv1a64(FNV64_START, "", 0), 0xCBF29CE484222325ull);
    EXPECT_EQ(fnv1a64(FNV64_START, "a", 1), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(fnv1a64(FNV64_START, "foobar", 6), 0x85944171F73967E8ull);
    EXPECT_EQ(fnv1a32(FNV32_START, "a", 1), 0xE40C292Cu);
    EXPECT_EQ(fnv1a32(FNV32_START, "foobar", 6), 0xBF9CF968u);
}
