/*
 * Turns recorded frames into a compact byte stream and back, and judges how much of a given stream
 * can be played. Writing goes from encodeDemoHeader through DemoChunkWriter's add and seal to
 * encodeDemoEnd; for reading, scanDemo has to run first, and DemoFrameReader then decodes what the
 * scan accepted without checking it again. Writer and reader each keep the last keys, buttons and
 * frame time, as a frame stores just what changed, so frames must be read in order from the first.
 * The scan and the reader share decodeFrame, which has to mirror the order in which add writes its
 * fields.
 */
#include "demos/demo_file.h"

#include <cstdio>
#include <cstring>

#include "generator/tower_run.h"

namespace {

constexpr uint8_t kMagic[8] = {'L', 'S', 'P', 'R', 'D', 'E', 'M', 'O'};
constexpr uint8_t kChunkTag[4] = {'C', 'H', 'N', 'K'};
constexpr uint8_t kEndTag[4] = {'D', 'E', 'N', 'D'};
constexpr size_t kHeaderFixed = 8 + 2 + 2 + 1 + 16 + 4; // without the game version's letters
constexpr size_t kRunFields = 1 + 8 + 4 + 4;            // from version 2 on

// Header length without the version's letters: 33 bytes in version 1, 50 from version 2 on. The
// encoder and the scan both take it from here, so that they agree on where the checksum lies.
size_t headerFixedOf(uint16_t version) {
    return kHeaderFixed + (version >= 2 ? kRunFields : 0);
}

// The first byte of a frame. The bytes that follow come in the order time, keys, motion, wheel,
// buttons, digest, each part present only if its bit is set; a frame with no bit set is this one
// byte long.
enum FrameFlag : uint8_t {
    FRAME_TIME = 0x01,       // the frame time differs from the previous frame's
    FRAME_KEYS = 0x02,       // some keys changed
    FRAME_MOTION = 0x04,     // the mouse moved
    FRAME_WHEEL = 0x08,      // the wheel turned
    FRAME_BUTTONS = 0x10,    // some button changed
    FRAME_DIGEST = 0x20,     // a digest of the game state follows
    FRAME_FOCUS_LOST = 0x40, // the player switched away from the game window; no bytes
    // The mask of known bits; a new flag has to be added here too, or decodeFrame refuses the
    // frames that carry it.
    FRAME_ALL_FLAGS = 0x7F,
};

// The numbers are written byte by byte, lowest first, so the file does not depend on the machine's
// byte order and out needs no alignment.
void put16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
void put64(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
uint16_t get16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}
// Starts at the highest byte, so that each shift makes room for the next lower one.
uint32_t get32(const uint8_t* in) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | in[i];
    }
    return value;
}
uint64_t get64(const uint8_t* in) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | in[i];
    }
    return value;
}

// Small counts of either sign take one byte.
uint8_t* putVarint(uint8_t* out, int32_t value) {
    // Zigzag moves the sign into the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. The shift is done
    // unsigned, so INT32_MIN does not overflow; it becomes 0xFFFFFFFF.
    uint32_t zigzag = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
    // Seven bits go out at a time, lowest first, with the top bit set while more follow. A wheel
    // count of -120 is 239 in zigzag and goes out as 0xEF 0x01.
    while (zigzag >= 0x80) {
        *out++ = static_cast<uint8_t>(zigzag | 0x80);
        zigzag >>= 7;
    }
    *out++ = static_cast<uint8_t>(zigzag);
    return out;
}

// Undoes putVarint and moves in past the number. It returns false when the bytes run out or the
// number does not fit 32 bits; value is then left as it was, but in may have moved.
bool getVarint(const uint8_t*& in, const uint8_t* end, int32_t& value) {
    uint32_t zigzag = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (in == end) {
            return false;
        }
        const uint8_t byte = *in++;
        // Four bytes have given 28 bits, so the fifth may hold just the top four. A larger byte
        // would lose bits or ask for a sixth one.
        if (shift == 28 && byte > 0x0F) {
            return false;
        }
        zigzag |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            // Undoes the zigzag: the lowest bit spreads to all ones or all zeros, so 239 gives 119
            // ^ 0xFFFFFFFF, which is -120.
            value = static_cast<int32_t>((zigzag >> 1) ^ (0u - (zigzag & 1)));
            return true;
        }
    }
    return false;
}

// A run the game can start, and a day of the calendar or none.
bool validRun(const DemoHeader& header) {
    const TowerRun run = {header.runKind, header.runSeed, header.runPlace};
    // The day is checked by posing it as the seed of a daily run, so it has to pass the same test
    // as a tower of the day. A day of 0 means none and skips that test.
    const TowerRun day = {RUN_DAILY, header.runDay, RUN_PLACE_FIRST};
    return startableRun(run) && (header.runDay == 0 || startableRun(day));
}

// Any filtering plays: a value no launcher offers is drawn unfiltered, as when it was recorded.
bool validSettings(const DemoHeader& header) {
    return header.resolutionIndex >= 0 && header.resolutionIndex <= 2 &&
           (header.colorDepth == 16 || header.colorDepth == 24 || header.colorDepth == 32);
}

// Reads one frame at in, no further than end. The frame, when given, gets the result.
bool decodeFrame(const uint8_t*& in, const uint8_t* end, DemoDecodeState& state, DemoFrame* frame) {
    if (in == end) {
        return false;
    }
    const uint8_t flags = *in++;
    // An unknown bit may stand for bytes of unknown length, so nothing after it could be read in
    // step.
    if ((flags & ~FRAME_ALL_FLAGS) != 0) {
        return false;
    }
    if (flags & FRAME_TIME) {
        if (end - in < 4) {
            return false;
        }
        state.frameFactorBits = get32(in);
        in += 4;
    }
    if (flags & FRAME_KEYS) {
        if (in == end) {
            return false;
        }
        // The count is stored less one, so that 256 changed keys fit in a byte; a count of zero is
        // expressed by leaving the flag out.
        const int count = *in++ + 1;
        if (end - in < 2 * count) {
            return false;
        }
        // Starting below 0 lets key 0 come first.
        int previous = -1;
        for (int i = 0; i < count; ++i, in += 2) {
            if (in[0] <= previous) {
                return false; // keys come in rising order, each once
            }
            previous = in[0];
            state.keys[in[0]] = in[1];
        }
    }
    // Motion and wheel belong to this frame alone: without their flags they are 0, whereas keys,
    // buttons and frame time carry on from state.
    int32_t x = 0, y = 0, z = 0;
    if ((flags & FRAME_MOTION) && !(getVarint(in, end, x) && getVarint(in, end, y))) {
        return false;
    }
    if ((flags & FRAME_WHEEL) && !getVarint(in, end, z)) {
        return false;
    }
    if (flags & FRAME_BUTTONS) {
        if (end - in < 8) {
            return false;
        }
        std::memcpy(state.buttons, in, 8);
        in += 8;
    }
    uint64_t digest = 0;
    if (flags & FRAME_DIGEST) {
        if (end - in < 8) {
            return false;
        }
        digest = get64(in);
        in += 8;
    }
    // The scan passes no frame, as it needs just the verdict and the updated state. For a reader
    // each field is overwritten, so the caller may reuse one DemoFrame.
    if (frame) {
        frame->frameFactorBits = state.frameFactorBits;
        std::memcpy(frame->keys, state.keys, 256);
        frame->mouse.dx = x;
        frame->mouse.dy = y;
        frame->mouse.wheel = z;
        std::memcpy(frame->mouse.buttons, state.buttons, 8);
        frame->focusLost = (flags & FRAME_FOCUS_LOST) != 0;
        frame->hasDigest = (flags & FRAME_DIGEST) != 0;
        frame->digest = digest;
    }
    return true;
}

// Formats that use fewer than three numbers ignore the spare arguments. A line longer than the
// buffer would be cut short, not written past its end.
std::string formatted(const char* format, unsigned a, unsigned b = 0, unsigned c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

// Passing the result of one call into the next hashes the pieces as if they lay side by side. The
// product wraps at 64 bits, as the hash requires.
uint64_t fnv1a64(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

uint32_t fnv1a32(uint32_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x01000193u;
    }
    return hash;
}

size_t encodeDemoHeader(const DemoHeader& header, uint8_t* out) {
    // At most 31 letters are taken, which keeps the header within DEMO_HEADER_MAX and leaves the
    // reader room for the terminating null.
    const size_t versionLength = strnlen(header.gameVersion, sizeof header.gameVersion - 1);
    const size_t length = headerFixedOf(header.formatVersion) + versionLength;
    std::memcpy(out, kMagic, 8);
    put16(out + 8, header.formatVersion);
    put16(out + 10, static_cast<uint16_t>(length));
    out[12] = static_cast<uint8_t>(versionLength);
    std::memcpy(out + 13, header.gameVersion, versionLength);
    uint8_t* at = out + 13 + versionLength;
    put32(at, header.seed);
    put32(at + 4, static_cast<uint32_t>(header.resolutionIndex));
    put32(at + 8, static_cast<uint32_t>(header.colorDepth));
    put32(at + 12, static_cast<uint32_t>(header.filtering));
    if (header.formatVersion >= 2) {
        at[16] = static_cast<uint8_t>(header.runKind);
        put64(at + 17, header.runSeed);
        put32(at + 25, static_cast<uint32_t>(header.runPlace));
        put32(at + 29, header.runDay);
    }
    // The checksum fills the last four bytes and covers everything before them, the length field
    // included. With version text "1.0" in format 2 the header is 53 bytes long and the checksum
    // starts at 49.
    put32(out + length - 4, fnv1a32(FNV32_START, out, length - 4));
    return length;
}

size_t encodeDemoEnd(uint32_t frames, uint8_t* out) {
    std::memcpy(out, kEndTag, 4);
    put32(out + 4, frames);
    put32(out + 8, fnv1a32(FNV32_START, out, 8));
    return DEMO_END_SIZE;
}

// Writes the frame's changes behind those already in the buffer and takes over its keys, buttons
// and time as the base for the next one. The buffer has room for FRAMES_PER_CHUNK frames of the
// greatest length, so once this returns true, seal has to come before another add.
bool DemoChunkWriter::add(const DemoFrame& frame) {
    uint8_t* start = buffer_ + length_;
    // The flags byte is skipped here and filled in last, when it is known which parts were
    // written.
    uint8_t* out = start + 1;
    uint8_t flags = 0;
    // The first frame of a recording writes its time whatever its bits are.
    if (frame.frameFactorBits != frameFactorBits_ || framesAdded_ == 0) {
        flags |= FRAME_TIME;
        put32(out, frame.frameFactorBits);
        out += 4;
        frameFactorBits_ = frame.frameFactorBits;
    }
    // The pairs are written one byte further on, leaving a place for their count. If no key
    // changed, out stays at that place and the next part overwrites it.
    uint8_t* countAt = out;
    uint8_t* pair = out + 1;
    for (int key = 0; key < 256; ++key) {
        if (frame.keys[key] != keys_[key]) {
            pair[0] = static_cast<uint8_t>(key);
            pair[1] = frame.keys[key];
            pair += 2;
            keys_[key] = frame.keys[key];
        }
    }
    // Three changed keys leave pair 7 bytes past countAt, which gives (7 - 1) / 2 - 1 = 2, the
    // count less one.
    if (pair != countAt + 1) {
        flags |= FRAME_KEYS;
        *countAt = static_cast<uint8_t>((pair - countAt - 1) / 2 - 1);
        out = pair;
    }
    // One flag covers both axes, so both are written even if one of them is 0.
    if (frame.mouse.dx != 0 || frame.mouse.dy != 0) {
        flags |= FRAME_MOTION;
        out = putVarint(out, frame.mouse.dx);
        out = putVarint(out, frame.mouse.dy);
    }
    if (frame.mouse.wheel != 0) {
        flags |= FRAME_WHEEL;
        out = putVarint(out, frame.mouse.wheel);
    }
    if (std::memcmp(frame.mouse.buttons, buttons_, 8) != 0) {
        flags |= FRAME_BUTTONS;
        std::memcpy(out, frame.mouse.buttons, 8);
        std::memcpy(buttons_, frame.mouse.buttons, 8);
        out += 8;
    }
    if (frame.focusLost) {
        flags |= FRAME_FOCUS_LOST;
    }
    if (frame.hasDigest) {
        flags |= FRAME_DIGEST;
        put64(out, frame.digest);
        out += 8;
    }
    *start = flags;
    length_ += static_cast<size_t>(out - start);
    ++framesInChunk_;
    ++framesAdded_;
    return framesInChunk_ >= FRAMES_PER_CHUNK;
}

// Fills in the head that add left free. The span points into the writer's own buffer, so it has to
// be used before the next add overwrites it. An empty chunk must not be sealed into a file, as
// scanDemo refuses a chunk of no frames.
std::span<const uint8_t> DemoChunkWriter::seal() {
    const uint32_t payload = static_cast<uint32_t>(length_ - DEMO_CHUNK_HEAD);
    std::memcpy(buffer_, kChunkTag, 4);
    // The number of the chunk's first frame, counted from 1: with 200 frames added and 20 in this
    // chunk it is 181.
    put32(buffer_ + 4, framesAdded_ - static_cast<uint32_t>(framesInChunk_) + 1);
    put16(buffer_ + 8, static_cast<uint16_t>(framesInChunk_));
    put32(buffer_ + 10, payload);
    // The checksum cannot cover itself, so it runs over the 14 bytes before it and then goes on
    // with the payload behind it.
    uint32_t checksum = fnv1a32(FNV32_START, buffer_, 14);
    checksum = fnv1a32(checksum, buffer_ + DEMO_CHUNK_HEAD, payload);
    put32(buffer_ + 14, checksum);
    const std::span<const uint8_t> chunk(buffer_, length_);
    // Just the buffer starts afresh. The last keys, buttons and time stay, so the next chunk's
    // first frame builds on this chunk and cannot be decoded without it.
    length_ = DEMO_CHUNK_HEAD;
    framesInChunk_ = 0;
    return chunk;
}

// Walks the file from the front and stops at the first problem; playableFrames then counts the
// frames of the chunks accepted before it. Each length is compared with the bytes left before
// anything behind it is read.
DemoScan scanDemo(std::span<const uint8_t> file) {
    DemoScan scan;
    const uint8_t* data = file.data();
    const size_t size = file.size();
    if (size == 0) {
        scan.problem = DEMO_EMPTY;
        return scan;
    }
    if (size < 8 || std::memcmp(data, kMagic, 8) != 0) {
        scan.problem = DEMO_FOREIGN;
        return scan;
    }
    if (size < 12) {
        scan.problem = DEMO_HEADER_DAMAGED;
        return scan;
    }
    scan.foundVersion = get16(data + 8);
    // The version is judged before the header's length and checksum, so a demo of another format
    // is reported as such and not as damaged.
    if (scan.foundVersion < DEMO_OLDEST_FORMAT_VERSION || scan.foundVersion > DEMO_FORMAT_VERSION) {
        scan.problem =
            scan.foundVersion < DEMO_OLDEST_FORMAT_VERSION ? DEMO_OLD_VERSION : DEMO_NEWER_VERSION;
        return scan;
    }
    const size_t fixed = headerFixedOf(scan.foundVersion);
    const size_t headerLength = get16(data + 10);
    // The order matters: the first two tests ensure that data[12] and the checksum lie within the
    // file before they are read. The last one keeps the version text short enough for its null.
    if (headerLength < fixed || headerLength > size || headerLength != fixed + data[12] ||
        get32(data + headerLength - 4) != fnv1a32(FNV32_START, data, headerLength - 4) ||
        data[12] >= sizeof scan.header.gameVersion) {
        scan.problem = DEMO_HEADER_DAMAGED;
        return scan;
    }
    DemoHeader& header = scan.header;
    header.formatVersion = scan.foundVersion;
    std::memcpy(header.gameVersion, data + 13, data[12]);
    const uint8_t* at = data + 13 + data[12];
    header.seed = get32(at);
    header.resolutionIndex = static_cast<int32_t>(get32(at + 4));
    header.colorDepth = static_cast<int32_t>(get32(at + 8));
    header.filtering = static_cast<int32_t>(get32(at + 12));
    // A version 1 header leaves these at their defaults of 0, which is the title screen and no
    // day.
    if (scan.foundVersion >= 2) {
        header.runKind = at[16];
        header.runSeed = get64(at + 17);
        header.runPlace = static_cast<int32_t>(get32(at + 25));
        header.runDay = get32(at + 29);
    }
    if (!validSettings(header)) {
        scan.problem = DEMO_BAD_SETTINGS;
        return scan;
    }
    if (!validRun(header)) {
        scan.problem = DEMO_BAD_RUN;
        return scan;
    }

    DemoDecodeState state;
    size_t offset = headerLength;
    // Each pass either returns or moves offset on by at least a chunk's head, so the loop ends.
    for (;;) {
        const size_t left = size - offset;
        const uint8_t* record = data + offset;
        if (left == 0) {
            scan.problem = DEMO_NO_END;
            return scan;
        }
        // A sound end record leaves the problem at DEMO_OK. Its frame count has to equal the
        // frames found, which shows up a chunk missing just before it.
        if (left >= 4 && std::memcmp(record, kEndTag, 4) == 0) {
            if (left < DEMO_END_SIZE) {
                scan.problem = DEMO_CUT_OFF;
            } else if (get32(record + 8) != fnv1a32(FNV32_START, record, 8)) {
                scan.problem = DEMO_CHUNK_DAMAGED;
            } else if (get32(record + 4) != scan.playableFrames) {
                scan.problem = DEMO_CHUNK_BROKEN;
            } else if (left > DEMO_END_SIZE) {
                scan.problem = DEMO_TRAILING;
            }
            return scan;
        }
        if (left < 4 || std::memcmp(record, kChunkTag, 4) != 0) {
            // A chunk whose very tag is torn off, or no chunk at all.
            scan.problem = left < 4 && std::memcmp(record, kChunkTag, left) == 0
                               ? DEMO_CUT_OFF
                               : DEMO_CHUNK_DAMAGED;
            return scan;
        }
        if (left < DEMO_CHUNK_HEAD) {
            scan.problem = DEMO_CUT_OFF;
            return scan;
        }
        const uint32_t first = get32(record + 4);
        const uint32_t frames = get16(record + 8);
        const uint32_t payload = get32(record + 10);
        // The head is known to fit, so the subtraction cannot wrap, and a huge payload length is
        // caught without being added to anything.
        if (payload > left - DEMO_CHUNK_HEAD) {
            scan.problem = DEMO_CUT_OFF;
            return scan;
        }
        uint32_t checksum = fnv1a32(FNV32_START, record, 14);
        checksum = fnv1a32(checksum, record + DEMO_CHUNK_HEAD, payload);
        if (checksum != get32(record + 14)) {
            scan.problem = DEMO_CHUNK_DAMAGED;
            return scan;
        }
        // Chunks have to follow on without a gap: after 60 frames the next one must start at 61.
        if (first != scan.playableFrames + 1 || frames == 0) {
            scan.problem = DEMO_CHUNK_BROKEN;
            return scan;
        }
        const uint8_t* in = record + DEMO_CHUNK_HEAD;
        const uint8_t* end = in + payload;
        // Decoding goes on from the state the previous chunk ended with, as the writer's changes
        // run across chunks.
        DemoDecodeState trial = state;
        for (uint32_t i = 0; i < frames; ++i) {
            if (!decodeFrame(in, end, trial, nullptr)) {
                scan.problem = DEMO_CHUNK_BROKEN;
                return scan;
            }
        }
        // The frames have to use up the payload exactly; DemoFrameReader relies on this to find
        // the next chunk.
        if (in != end) {
            scan.problem = DEMO_CHUNK_BROKEN;
            return scan;
        }
        state = trial;
        scan.playableFrames += frames;
        offset += DEMO_CHUNK_HEAD + payload;
    }
}

// Where the replay stops at a chunk, played + 1 is that chunk's first frame, as whole chunks alone
// are counted.
std::string describeDemoProblem(const DemoScan& scan) {
    const unsigned played = scan.playableFrames;
    switch (scan.problem) {
    case DEMO_OK:
        return formatted("a whole demo of %u frames", played);
    case DEMO_EMPTY:
        return "the file is empty";
    case DEMO_FOREIGN:
        return "the file is not a demo of this game";
    case DEMO_OLD_VERSION:
        return formatted("the demo is of format version %u, which this game no longer plays (it "
                         "plays versions %u to %u)",
                         scan.foundVersion, DEMO_OLDEST_FORMAT_VERSION, DEMO_FORMAT_VERSION);
    case DEMO_NEWER_VERSION:
        return formatted("the demo is of format version %u, from a later game (this one plays "
                         "versions %u to %u)",
                         scan.foundVersion, DEMO_OLDEST_FORMAT_VERSION, DEMO_FORMAT_VERSION);
    case DEMO_HEADER_DAMAGED:
        return "the demo's header is damaged";
    case DEMO_BAD_SETTINGS:
        // The values are shown unsigned, so a negative one appears as a large number: -1 as
        // 4294967295.
        return formatted("the demo's header names settings the launcher cannot choose (size %u, "
                         "colours %u, filtering %u)",
                         static_cast<unsigned>(scan.header.resolutionIndex),
                         static_cast<unsigned>(scan.header.colorDepth),
                         static_cast<unsigned>(scan.header.filtering));
    case DEMO_BAD_RUN:
        return formatted("the demo's header names a run the game cannot start (kind %u, place %u, "
                         "day %u)",
                         static_cast<unsigned>(scan.header.runKind),
                         static_cast<unsigned>(scan.header.runPlace), scan.header.runDay);
    case DEMO_CUT_OFF:
        return formatted("the demo is cut off in the chunk from frame %u; it plays up to frame %u",
                         played + 1, played);
    case DEMO_CHUNK_DAMAGED:
        return formatted("the demo is damaged in the chunk from frame %u (its checksum is wrong); "
                         "it plays up to frame %u",
                         played + 1, played);
    case DEMO_CHUNK_BROKEN:
        return formatted("the demo's chunk from frame %u does not read as frames; it plays up to "
                         "frame %u",
                         played + 1, played);
    case DEMO_NO_END:
        return formatted("the demo stops after frame %u without its end record (the recording "
                         "was cut short); it plays up to frame %u",
                         played, played);
    case DEMO_TRAILING:
        return formatted("the demo has bytes after its end record, which are left alone; it "
                         "plays all %u frames",
                         played);
    }
    return "unknown problem";
}

// The reader keeps a view of the bytes, not a copy, so they have to outlive it, and scan has to
// come from the same bytes. For a refused file, even an empty one, nothing is read and next
// returns false at once.
DemoFrameReader::DemoFrameReader(std::span<const uint8_t> file, const DemoScan& scan)
    : file_(file), playable_(scan.refused() ? 0 : scan.playableFrames) {
    if (!scan.refused()) {
        offset_ = get16(file.data() + 10);
    }
}

bool DemoFrameReader::next(DemoFrame& frame) {
    if (framesRead_ >= playable_) {
        return false;
    }
    // offset_ stands at a chunk's head here: at first just behind the file's header, later where
    // the last payload ended.
    if (framesLeftInChunk_ == 0) {
        const uint8_t* record = file_.data() + offset_;
        framesLeftInChunk_ = get16(record + 8);
        payloadEnd_ = offset_ + DEMO_CHUNK_HEAD + get32(record + 10);
        offset_ += DEMO_CHUNK_HEAD;
    }
    const uint8_t* in = file_.data() + offset_;
    // The scan has checked every playable chunk, so the frame reads.
    decodeFrame(in, file_.data() + payloadEnd_, state_, &frame);
    offset_ = static_cast<size_t>(in - file_.data());
    --framesLeftInChunk_;
    ++framesRead_;
    return true;
}
