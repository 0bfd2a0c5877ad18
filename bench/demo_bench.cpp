#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/game_digest.h"
#include "demos/demo_file.h"

namespace {

// What recording adds to a frame: one frame packed against the one before it, the pointer
// moving and a key changing now and then; every 30th frame seals a chunk.
void recordFrame(benchmark::State& state) {
    static DemoChunkWriter writer;
    DemoFrame frame;
    const float seconds = 1.0f / 60.0f;
    std::memcpy(&frame.frameFactorBits, &seconds, 4);
    int n = 0;
    for (auto _ : state) {
        ++n;
        frame.mouse.dx = n % 9 - 4;
        frame.mouse.dy = n % 5 - 2;
        frame.keys[0xCB] = n % 40 < 20 ? 0x80 : 0;
        if (writer.add(frame)) {
            benchmark::DoNotOptimize(writer.seal().size());
        }
    }
}
BENCHMARK(recordFrame);

// The digest taken every 60th frame, of the whole tower and the rest of the state.
void digestTheGameState(benchmark::State& state) {
    static const Run run{}; // a run holds its game's tower: too large for the stack
    for (auto _ : state) {
        benchmark::DoNotOptimize(currentGameDigest(run));
    }
}
BENCHMARK(digestTheGameState);

// Reading a whole demo of an hour at 60 frames a second before it plays.
void scanAnHourLongDemo(benchmark::State& state) {
    static DemoChunkWriter writer;
    writer = DemoChunkWriter(); // the benchmark may be run more than once
    std::vector<uint8_t> file(DEMO_HEADER_MAX);
    file.resize(encodeDemoHeader(DemoHeader(), file.data()));
    DemoFrame frame;
    for (int n = 0; n < 216000; ++n) {
        frame.mouse.dx = n % 9 - 4;
        frame.hasDigest = n % 60 == 59;
        if (writer.add(frame)) {
            const auto chunk = writer.seal();
            file.insert(file.end(), chunk.begin(), chunk.end());
        }
    }
    uint8_t end[DEMO_END_SIZE];
    file.insert(file.end(), end, end + encodeDemoEnd(writer.framesAdded(), end));
    if (scanDemo(file).problem != DEMO_OK) {
        state.SkipWithError(describeDemoProblem(scanDemo(file)).c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanDemo(file).playableFrames);
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(scanAnHourLongDemo)->Unit(benchmark::kMillisecond);

} // namespace
