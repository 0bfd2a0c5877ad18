// One frame of particles as each screen runs it (the gameplay's 80 elements, the menu's 98)
// against a plain copy of as many vertices.

#include <cstring>

#include <benchmark/benchmark.h>

#include "clock/frame_clock.h"
#include "fx/particle_system.h"
#include "graphics/graphics_resources.h"
#include "platform/os/random.h"

namespace {

CubeVertex particleTarget[PARTICLE_VB_VERTICES];
CubeVertex particleSource[PARTICLE_VB_VERTICES];
ParticleBatch batch; // what the systems of one frame write into

void startFrame() {
    batch.particleVertexCursor = 0;
    batch.particleTriangleCount = 0;
}

// The stars and five bursts; the bursts are started again every 64 frames so that most of them
// are alive, as just after a click.
void gameplayFrame(benchmark::State& state) {
    platform::seedRandom(1u);
    ParticleSystem stars(30);
    ParticleSystem bursts[5] = {ParticleSystem(10), ParticleSystem(10), ParticleSystem(10),
                                ParticleSystem(10), ParticleSystem(10)};
    stars.emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    batch.particleVertices = particleTarget;
    int frame = 0;
    for (auto _ : state) {
        if ((frame++ & 63) == 0) {
            for (int i = 0; i < 5; ++i) {
                bursts[i].emit(i % 2 ? PARTICLE_SHARD : PARTICLE_SPARK, i - 2.0f, 0.0f);
            }
        }
        startFrame();
        stars.updateAndDraw(0.01f, batch);
        for (ParticleSystem& burst : bursts) {
            burst.updateAndDraw(0.01f, batch);
        }
        benchmark::DoNotOptimize(batch.particleTriangleCount);
        benchmark::ClobberMemory();
    }
    batch.particleVertices = nullptr;
    state.counters["squares"] = batch.particleTriangleCount / 2;
}
BENCHMARK(gameplayFrame)->Name("updateAndDraw/gameplay80");

void menuFrame(benchmark::State& state) {
    platform::seedRandom(1u);
    ParticleSystem motes(98);
    motes.emit(PARTICLE_MOTE, 0.0f, 0.0f);
    batch.particleVertices = particleTarget;
    for (auto _ : state) {
        startFrame();
        motes.updateAndDraw(0.01f, batch);
        benchmark::DoNotOptimize(batch.particleTriangleCount);
        benchmark::ClobberMemory();
    }
    batch.particleVertices = nullptr;
    state.counters["squares"] = batch.particleTriangleCount / 2;
}
BENCHMARK(menuFrame)->Name("updateAndDraw/menu98");

void plainWrite(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 6 * sizeof(CubeVertex);
    for (auto _ : state) {
        std::memcpy(particleTarget, particleSource, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(plainWrite)->Arg(80)->Arg(98)->Name("plainVertexCopy/squares");

} // namespace
