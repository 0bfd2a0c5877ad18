#pragma once
// The demo file: everything a recorded game needs to be played again exactly. A header (the
// generator's seed and the three settings) and then, for every pass of the loop that ticked the
// clock, the frame time's bits and the input polled after it. Frames are packed into chunks that
// each carry their length and a checksum, so that a file cut off or damaged part-way still plays
// up to the last whole chunk. Every 60th frame also carries a digest of the game state.
//
// Pure code over byte buffers: no files, no globals.
//
// Layout, all numbers little-endian:
//   header:  magic "LSPRDEMO", u16 format version, u16 header length, u8 length + game version,
//            u32 seed, i32 resolution index, i32 colour depth, i32 filtering, then from version 2
//            the run the game started with: u8 run kind, u64 run seed, i32 first place, u32 the
//            day's seed (yyyymmdd, 0 for none); then u32 checksum. A version 1 demo starts at
//            the title screen, with no day.
//   chunk:   "CHNK", u32 first frame (1-based), u16 frames, u32 payload length, u32 checksum of
//            the fourteen bytes before it and the payload, then the payload
//   end:     "DEND", u32 frames in all, u32 checksum of the eight bytes before it
//   a frame: u8 flags, then as the flags say: u32 frame time bits; u8 count - 1 and that many
//            (key, value) pairs; zigzag varints of the mouse's x and y counts; the wheel's;
//            the eight button bytes; the u64 digest. One flag carries no bytes: the player
//            switched away from the game window (a demo without one reads as before).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/os/input.h"

constexpr uint16_t DEMO_FORMAT_VERSION = 2;
constexpr uint16_t DEMO_OLDEST_FORMAT_VERSION = 1; // every older demo still plays
constexpr int DEMO_DIGEST_INTERVAL = 60;           // frames between two digests of the game state

// FNV-1a, 64 and 32 bits; a hash continues from the value it is given.
constexpr uint64_t FNV64_START = 0xCBF29CE484222325ull;
constexpr uint32_t FNV32_START = 0x811C9DC5u;
uint64_t fnv1a64(uint64_t hash, const void* data, size_t size);
uint32_t fnv1a32(uint32_t hash, const void* data, size_t size);

struct DemoHeader {
    uint16_t formatVersion = DEMO_FORMAT_VERSION;
    char gameVersion[32] = {}; // null-terminated
    uint32_t seed = 0;
    int32_t resolutionIndex = 0;
    int32_t colorDepth = 32;
    int32_t filtering = 0;
    // The run of generated towers the game began with (kind 0: the title screen) and the seed of
    // the day it began on, which the tower of the day takes when chosen from the title screen.
    int32_t runKind = 0;
    uint64_t runSeed = 0;
    int32_t runPlace = 0;
    uint32_t runDay = 0;
};

// One pass of the loop: what it measured and what it polled.
struct DemoFrame {
    uint32_t frameFactorBits = 0; // the float's bits
    uint8_t keys[256] = {};
    platform::MouseState mouse;
    bool focusLost = false; // the player switched away from the game window
    bool hasDigest = false;
    uint64_t digest = 0;
};

constexpr size_t DEMO_HEADER_MAX = 8 + 2 + 2 + 1 + 31 + 16 + 17 + 4;
constexpr size_t DEMO_CHUNK_HEAD = 18;
constexpr size_t DEMO_END_SIZE = 12;
// The longest one frame can be: every key changed, the widest counts, a digest.
constexpr size_t DEMO_FRAME_MAX = 1 + 4 + 1 + 2 * 256 + 3 * 5 + 8 + 8;

// What reading carries from one frame to the next.
struct DemoDecodeState {
    uint8_t keys[256] = {};
    uint8_t buttons[8] = {};
    uint32_t frameFactorBits = 0;
};

// Writes the header into out (at least DEMO_HEADER_MAX bytes) in its own format version: the run's
// fields from version 2 on. Returns its length.
size_t encodeDemoHeader(const DemoHeader& header, uint8_t* out);
// Writes the end record into out (DEMO_END_SIZE bytes).
size_t encodeDemoEnd(uint32_t frames, uint8_t* out);

// Packs frames into chunks in a fixed buffer, each frame against the one before it.
class DemoChunkWriter {
  public:
    static constexpr int FRAMES_PER_CHUNK = 30;
    static constexpr size_t BUFFER_SIZE = DEMO_CHUNK_HEAD + FRAMES_PER_CHUNK * DEMO_FRAME_MAX;

    // Adds one frame. True when the chunk is full and is to be sealed before the next one.
    bool add(const DemoFrame& frame);
    bool empty() const { return framesInChunk_ == 0; }
    // Completes the chunk in the buffer and returns it; the next frame starts a new chunk.
    std::span<const uint8_t> seal();
    uint32_t framesAdded() const { return framesAdded_; }

  private:
    uint8_t buffer_[BUFFER_SIZE] = {};
    size_t length_ = DEMO_CHUNK_HEAD;
    int framesInChunk_ = 0;
    uint32_t framesAdded_ = 0;
    uint8_t keys_[256] = {};
    uint8_t buttons_[8] = {};
    uint32_t frameFactorBits_ = 0;
};

enum DemoProblem {
    DEMO_OK,
    DEMO_EMPTY,
    DEMO_FOREIGN,        // not a demo of this game
    DEMO_OLD_VERSION,    // a format this game no longer plays
    DEMO_NEWER_VERSION,  // a format from a later game
    DEMO_HEADER_DAMAGED, // the header is cut off or its checksum is wrong
    DEMO_BAD_SETTINGS,   // settings the launcher cannot choose
    DEMO_BAD_RUN,        // a run the game cannot start
    DEMO_CUT_OFF,        // a chunk runs past the end of the file
    DEMO_CHUNK_DAMAGED,  // a chunk's checksum is wrong
    DEMO_CHUNK_BROKEN,   // a chunk whose frames do not read as frames, or out of order
    DEMO_NO_END,         // the frames stop without the end record: the recording was cut short
    DEMO_TRAILING,       // bytes after the end record
};

// What a look through a whole file found.
struct DemoScan {
    DemoProblem problem = DEMO_OK;
    DemoHeader header;
    uint32_t playableFrames = 0; // frames in whole, sound chunks before the problem
    uint16_t foundVersion = 0;   // for the version problems
    bool refused() const { return problem != DEMO_OK && problem <= DEMO_BAD_RUN; }
};

// Reads the header and checks every chunk without decoding the frames but to check them.
DemoScan scanDemo(std::span<const uint8_t> file);

// What is wrong, in words, with the frame where the replay stops: a line without the file name.
std::string describeDemoProblem(const DemoScan& scan);

// Hands out the frames of a scanned file one after the other, up to its playable frames.
class DemoFrameReader {
  public:
    DemoFrameReader() = default;
    DemoFrameReader(std::span<const uint8_t> file, const DemoScan& scan);
    // False after the last playable frame. The frame's keys carry on from the previous one.
    bool next(DemoFrame& frame);
    uint32_t framesRead() const { return framesRead_; }

  private:
    std::span<const uint8_t> file_;
    size_t offset_ = 0;     // the next chunk
    size_t payloadEnd_ = 0; // the end of the current chunk's payload
    uint32_t framesLeftInChunk_ = 0;
    uint32_t framesRead_ = 0;
    uint32_t playable_ = 0;
    DemoDecodeState state_;
};
