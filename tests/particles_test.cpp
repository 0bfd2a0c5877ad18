/*
 * Checks the particle systems by predicting their numbers: a recorded run of random draws is
 * replayed by hand into expected particles and compared with what emission stored. The fixture
 * tests then step the systems into a marked plain array through one shared batch, whose cursor
 * must be set back before a new frame is written. From that array they read the squares' corners,
 * count them against the living elements and see where writing stopped. The last test goes through
 * the screens' own fills and a real vertex buffer, reading back the order in which the systems
 * were drawn.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "clock/frame_clock.h"
#include "fx/particle_effects.h"
#include "fx/particle_system.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/pipeline.h"
#include "platform/os/random.h"
#include "tests/gfx_fixture.h"

namespace {

// Room for ten more squares behind the usable part, so an overrun lands in memory the test owns
// and shows as a lost mark.
constexpr int GUARD_VERTICES = 60;

// The seconds of the frame the systems are moved by, as the screens pass their frame's, and the
// batch they write into, as a screen's fill hands it to each system.
float frameFactor = 0.01f;
// Global, so it outlives each fixture: what it points to must be set before a test and cleared
// after it.
ParticleBatch batch;
// The kinds' colours have BE, 64 or FF as their top byte, so a drawn vertex can't be mistaken for
// this mark.
constexpr uint32_t UNTOUCHED = 0xDEADBEEFu;

// A particle buffer with a guard behind its 600 vertices, locked for the whole test.
class ParticleFrame : public ::testing::Test {
  protected:
    // Tests change the shared step and the generator's state, so both are set again here; the
    // fixed seed gives a test the same particles on every run.
    void SetUp() override {
        CubeVertex mark{};
        mark.diffuse = UNTOUCHED;
        buffer.assign(PARTICLE_VB_VERTICES + GUARD_VERTICES, mark);
        batch.particleVertices = buffer.data();
        frameFactor = 0.01f;
        platform::seedRandom(20261218u);
        startFrame();
    }
    // The array dies with the fixture while the batch lives on, so the pointer must not be left
    // behind.
    void TearDown() override { batch.particleVertices = nullptr; }

    // Resets the counters only. Vertices of an earlier frame stay in the array, so a square's data
    // is current only below squaresWritten().
    void startFrame() {
        batch.particleVertexCursor = 0;
        batch.particleTriangleCount = 0;
    }
    int squaresWritten() const { return batch.particleVertexCursor / 6; }
    // Looks at the mark alone, from the given vertex through the guard: from 0 it proves that
    // nothing was written, from 600 that the guard is whole.
    bool untouchedFrom(int vertex) const {
        for (int i = vertex; i < static_cast<int>(buffer.size()); ++i) {
            if (buffer[i].diffuse != UNTOUCHED) {
                return false;
            }
        }
        return true;
    }
    // The centre of the k-th square written this frame.
    ParticleVector centre(int k) const {
        // Vertices 0 and 1 are the right and left ends of the lower edge, and vertex 2 is the
        // upper left corner. With corners at x 1.5 and 0.5 and y 1.5 and 2.5 the centre is (1, 2).
        const CubeVertex* v = &buffer[k * 6];
        return {(v[0].x + v[1].x) / 2.0f, (v[0].y + v[2].y) / 2.0f};
    }

    std::vector<CubeVertex> buffer;
};

// Leaves the generator n draws further on, so a caller that wants the system to meet the same
// numbers has to seed it again.
std::vector<int> randomRun(uint32_t seed, int n) {
    platform::seedRandom(seed);
    std::vector<int> run(n);
    for (int& value : run) {
        value = platform::nextRandom();
    }
    return run;
}

// Reads draws off a recorded run the way the emission table describes them.
struct Draws {
    // Held by reference, so the run must outlive this reader. Nothing checks its end: it has to be
    // as long as the draws taken from it.
    const std::vector<int>& run;
    size_t next = 0;
    int take(int n) { return run[next++] % n; }
    // Takes two draws, the second depending on the first. Draws of 5000 and 1000 give m = 20000
    // and then 1000 + 10000 = 11000, times k. The result is never below 7500 * k, which the mote
    // test relies on.
    double spread(double k) {
        const int m = 15000 + take(30000);
        return (take(m) + m / 2) * k;
    }
    // Takes its one draw after the value's own draws, since the argument is worked out before the
    // body runs.
    double signed_(double value) { return take(100) < 50 ? -value : value; }
};

// The order of the statements is the specification: moving one shifts every later draw. A spark
// takes 2 draws for its position, 3 for each velocity, 1 for growth and 3 for colour, 12 in all,
// and the totals must agree with drawsPerElement in kindCases.
Particle expectedElement(Draws& d, int32_t kind, float x, float y) {
    Particle p;
    p.alive = true;
    p.kind = kind;
    if (kind == PARTICLE_SPARK || kind == PARTICLE_SHARD) {
        const double speed = kind == PARTICLE_SPARK ? 0.001 : 0.002;
        // The point is the lower corner of the area, not its middle: the offset runs from 0 to
        // 0.2499 on both axes.
        p.position.x = static_cast<float>(x + d.take(2500) * 0.0001);
        p.position.y = static_cast<float>(y + d.take(2500) * 0.0001);
        const double vx = d.spread(speed);
        p.velocity.x = static_cast<float>(d.signed_(vx));
        const double vy = d.spread(speed);
        p.velocity.y = static_cast<float>(d.signed_(vy));
        if (kind == PARTICLE_SPARK) {
            p.size = 1.0f;
            p.growth = static_cast<float>(d.take(2000) * 0.003);
            // Three statements, because C++ leaves open the order in which the operands of one
            // expression would draw. Draws of 1, 2 and 3 give 0xBE010203.
            const int r = d.take(255);
            const int g = d.take(255);
            const int b = d.take(255);
            p.colour = 0xBE000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
        } else {
            p.size = 0.4f;
            p.growth = static_cast<float>(d.take(2000) * 0.001);
            p.colour = 0x64FFFFFFu;
        }
    } else if (kind == PARTICLE_MOTE) {
        // The point passed in is not used here. Heights run from -15 to 44.99, well above the top
        // at 20.
        p.position.x = static_cast<float>(-6 + d.take(600) * 0.02);
        p.position.y = static_cast<float>(-15 + d.take(6000) * 0.01);
        const double vx = d.spread(0.000005);
        p.velocity.x = static_cast<float>(d.signed_(vx));
        // No sign is drawn, so a mote always rises.
        p.velocity.y = static_cast<float>(d.spread(0.00004));
        const float sizes[3] = {0.45f, 0.35f, 0.25f};
        p.size = sizes[d.take(3)];
        p.colour = 0xFFFFFFFFu;
    } else {
        // For this kind the velocity and growth fields hold the phases of three oscillators.
        // Position and size are left unset, as the first step works them out from the phases.
        const double vx = d.spread(0.08);
        p.velocity.x = static_cast<float>(d.signed_(vx));
        const double vy = d.spread(0.02);
        p.velocity.y = static_cast<float>(d.signed_(vy));
        p.growth = static_cast<float>(d.take(7000) * 0.001);
        p.colour = 0xFFFFFFFFu;
    }
    return p;
}

// Exact comparison, floats included, is right here: the particles compared come from the same
// draws or were not to change at all.
bool sameParticles(const Particle* a, const Particle* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i].alive != b[i].alive || a[i].kind != b[i].kind ||
            a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y ||
            a[i].velocity.x != b[i].velocity.x || a[i].velocity.y != b[i].velocity.y ||
            a[i].size != b[i].size || a[i].growth != b[i].growth || a[i].colour != b[i].colour) {
            return false;
        }
    }
    return true;
}

struct KindCase {
    int32_t kind;
    int drawsPerElement;
    float z;
    float uLeft, vTop; // the quarter's top-left texture coordinates
};
// The texture numbers are exact fractions: 1/512 and 257/512 for the near edges, and 254/512 for
// the side. A quarter thus ends at 255/512 or 511/512, 1/512 short of its border, and the test can
// compare them without a tolerance.
const KindCase kindCases[] = {
    {PARTICLE_SPARK, 12, -10.0f, 0.001953125f, 0.001953125f},
    {PARTICLE_SHARD, 9, -10.0f, 0.501953125f, 0.001953125f},
    {PARTICLE_MOTE, 8, -40.0f, 0.001953125f, 0.501953125f},
    {PARTICLE_ORBIT, 7, 0.0f, 0.501953125f, 0.501953125f},
};

TEST_F(ParticleFrame, EmissionDrawsExactlyWhatItsKindNeedsInOrder) {
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.kind);
        const uint32_t seed = 777u + static_cast<uint32_t>(c.kind);
        // One draw more than ten elements need, 121 for sparks. The extra one must be the
        // generator's next number after the emission, so a draw too many or too few is noticed.
        const std::vector<int> run = randomRun(seed, 10 * c.drawsPerElement + 1);
        ParticleSystem system(10);
        platform::seedRandom(seed);
        system.emit(c.kind, 1.5f, -2.0f);
        // The generator stands exactly after the emission's draws.
        EXPECT_EQ(platform::nextRandom(), run.back());

        Draws draws{run};
        for (int i = 0; i < 10; ++i) {
            const Particle want = expectedElement(draws, c.kind, 1.5f, -2.0f);
            const Particle& got = system.elements()[i];
            EXPECT_TRUE(got.alive);
            EXPECT_EQ(got.kind, c.kind);
            EXPECT_EQ(got.velocity.x, want.velocity.x) << i;
            EXPECT_EQ(got.velocity.y, want.velocity.y) << i;
            EXPECT_EQ(got.growth, want.growth) << i;
            EXPECT_EQ(got.colour, want.colour) << i;
            // A star's position and size don't come from draws, so there is nothing to expect of
            // them before its first step.
            if (c.kind != PARTICLE_ORBIT) {
                EXPECT_EQ(got.position.x, want.position.x) << i;
                EXPECT_EQ(got.position.y, want.position.y) << i;
                EXPECT_EQ(got.size, want.size) << i;
            }
        }
    }
}

TEST_F(ParticleFrame, SquaresSitOnTheKindsPlaneInTheirAtlasQuarter) {
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.kind);
        ParticleSystem system(3);
        system.emit(c.kind, 0.0f, 0.0f);
        // A copy, because the step changes the elements in place and the stars are checked against
        // their phases before it.
        std::vector<Particle> before(system.elements(), system.elements() + 3);
        startFrame();
        system.updateAndDraw(frameFactor, batch);
        ASSERT_EQ(batch.particleVertexCursor, 18);
        ASSERT_EQ(batch.particleTriangleCount, 6);
        for (int k = 0; k < 3; ++k) {
            const Particle& p = system.elements()[k];
            if (c.kind == PARTICLE_ORBIT) {
                // Three oscillators: the position and size come from the phases before the step.
                EXPECT_FLOAT_EQ(p.position.x, 4.0f * std::sin(before[k].velocity.x));
                EXPECT_FLOAT_EQ(p.position.y, 4.0f * std::sin(before[k].velocity.y));
                EXPECT_FLOAT_EQ(p.size, 1.0f + std::sin(before[k].growth));
                EXPECT_FLOAT_EQ(p.velocity.x, before[k].velocity.x + 1.0f * frameFactor);
                EXPECT_FLOAT_EQ(p.velocity.y, before[k].velocity.y + 0.8f * frameFactor);
                EXPECT_FLOAT_EQ(p.growth, before[k].growth + 0.6f * frameFactor);
            }
            // Read after the step: the square has to show where the element is now, not where it
            // was.
            const float x = p.position.x, y = p.position.y, s = p.size;
            const float l = c.uLeft, t = c.vTop, r = c.uLeft + 0.49609375f,
                        b = c.vTop + 0.49609375f;
            // Two triangles that share the diagonal from upper left to lower right, whose corners
            // are written twice. The texture's v grows downwards while y grows upwards, so the
            // lower edge takes b.
            const float want[6][4] = {{x + s, y - s, r, b}, {x - s, y - s, l, b},
                                      {x - s, y + s, l, t}, {x - s, y + s, l, t},
                                      {x + s, y + s, r, t}, {x + s, y - s, r, b}};
            for (int v = 0; v < 6; ++v) {
                const CubeVertex& got = buffer[k * 6 + v];
                EXPECT_FLOAT_EQ(got.x, want[v][0]) << k << "/" << v;
                EXPECT_FLOAT_EQ(got.y, want[v][1]) << k << "/" << v;
                EXPECT_EQ(got.z, c.z);
                EXPECT_EQ(got.u, want[v][2]) << k << "/" << v;
                EXPECT_EQ(got.v, want[v][3]) << k << "/" << v;
                EXPECT_EQ(got.diffuse, p.colour);
            }
        }
    }
}

TEST_F(ParticleFrame, ASecondClickRestartsTheWholeBurstAtTheNewPoint) {
    ParticleSystem system(10);
    system.emit(PARTICLE_SPARK, 0.0f, 0.0f);
    // Four steps of half a second carry the sparks far from their start, so anything the second
    // emission failed to reset would show.
    frameFactor = 0.5f;
    for (int frame = 0; frame < 4; ++frame) {
        system.updateAndDraw(frameFactor, batch);
    }
    system.emit(PARTICLE_SHARD, 5.0f, -3.0f);
    for (int i = 0; i < 10; ++i) {
        const Particle& p = system.elements()[i];
        EXPECT_TRUE(p.alive);
        EXPECT_EQ(p.kind, PARTICLE_SHARD);
        EXPECT_EQ(p.size, 0.4f);
        EXPECT_GE(p.position.x, 5.0f);
        // The largest offset is 2499 * 0.0001, so the upper bound itself is never reached.
        EXPECT_LT(p.position.x, 5.25f);
        EXPECT_GE(p.position.y, -3.0f);
        EXPECT_LT(p.position.y, -2.75f);
    }
}

// Every spark is drawn in the frame it dies in, whether it left the field or outgrew size 5, and
// never again.
TEST_F(ParticleFrame, ABurstElementIsDrawnInTheFrameItDiesAndNeverAfter) {
    ParticleSystem system(10);
    system.emit(PARTICLE_SPARK, 0.0f, 0.0f);
    frameFactor = 0.02f;
    int diedLeaving = 0;
    int diedGrowing = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Dead elements take no room in the buffer, so the k-th square belongs to the k-th entry
        // of this list, not to element k.
        std::vector<int> liveBefore;
        for (int i = 0; i < 10; ++i) {
            if (system.elements()[i].alive) {
                liveBefore.push_back(i);
            }
        }
        startFrame();
        system.updateAndDraw(frameFactor, batch);
        // Compared with those alive before the step: an element that dies during it still has its
        // square.
        ASSERT_EQ(squaresWritten(), static_cast<int>(liveBefore.size())) << frame;
        ASSERT_EQ(batch.particleTriangleCount, 2 * squaresWritten());
        for (size_t k = 0; k < liveBefore.size(); ++k) {
            const Particle& p = system.elements()[liveBefore[k]];
            EXPECT_NEAR(centre(static_cast<int>(k)).x, p.position.x, 1e-4f);
            EXPECT_NEAR(centre(static_cast<int>(k)).y, p.position.y, 1e-4f);
            if (!p.alive) {
                // A spark that is both outside and too large counts as having left.
                const bool left = std::fabs(p.position.x) > 20.0f || std::fabs(p.position.y) > 20;
                EXPECT_TRUE(left || p.size > 5.0f);
                (left ? diedLeaving : diedGrowing) += 1;
            }
        }
    }
    // A spark that came back to life could die twice and push the sum past ten.
    EXPECT_EQ(diedLeaving + diedGrowing, 10);
    EXPECT_GT(diedLeaving, 0);
    EXPECT_GT(diedGrowing, 0);
    // A burst that has died out writes nothing.
    startFrame();
    // Squares of earlier frames still cover the marks, so they are renewed. The size stays the
    // same, so the vector keeps its storage and the batch's pointer remains valid.
    buffer.assign(buffer.size(), CubeVertex{0, 0, 0, UNTOUCHED, 0, 0});
    system.updateAndDraw(frameFactor, batch);
    EXPECT_EQ(batch.particleVertexCursor, 0);
    EXPECT_EQ(batch.particleTriangleCount, 0);
    EXPECT_TRUE(untouchedFrom(0));
}

TEST_F(ParticleFrame, MotesAndStarsIgnoreThePoint) {
    for (int32_t kind : {PARTICLE_MOTE, PARTICLE_ORBIT}) {
        SCOPED_TRACE(kind);
        ParticleSystem atOrigin(20);
        ParticleSystem farAway(20);
        // Both systems get the same draws, so the point is the only thing that could make them
        // differ.
        platform::seedRandom(99u);
        atOrigin.emit(kind, 0.0f, 0.0f);
        platform::seedRandom(99u);
        farAway.emit(kind, 300.0f, -250.0f);
        EXPECT_TRUE(sameParticles(atOrigin.elements(), farAway.elements(), 20));
    }
}

// Motes start anywhere from -15 to 45; those above the top go to the bottom before they are ever
// drawn, keep their sideways drift, and motes never die.
TEST_F(ParticleFrame, AMoteAboveTheTopStartsAgainAtTheBottomBeforeItIsDrawn) {
    // 98 motes need 588 vertices, so all of them fit and square k is element k.
    ParticleSystem motes(98);
    motes.emit(PARTICLE_MOTE, 0.0f, 0.0f);
    std::vector<Particle> before(motes.elements(), motes.elements() + 98);
    frameFactor = 0.001f;
    motes.updateAndDraw(frameFactor, batch);
    ASSERT_EQ(squaresWritten(), 98);
    int restarted = 0;
    for (int k = 0; k < 98; ++k) {
        const Particle& p = motes.elements()[k];
        // The same move the system makes, done on the copy: from 19.9999 at a speed of 0.3 a step
        // of 0.001 reaches 20.0002, and the mote starts again.
        if (before[k].position.y + before[k].velocity.y * frameFactor > 20.0f) {
            ++restarted;
            EXPECT_EQ(p.position.y, -12.5f);
            EXPECT_EQ(centre(k).y, -12.5f);
            EXPECT_GE(p.position.x, -6.0f);
            EXPECT_LE(p.position.x, 6.0f);
            EXPECT_EQ(p.velocity.x, before[k].velocity.x);
            // The smallest upward speed spread can give, 0.3.
            EXPECT_GE(p.velocity.y, 7500 * 0.00004f);
        } else {
            EXPECT_LE(centre(k).y, 20.0f);
        }
        EXPECT_TRUE(p.alive);
    }
    // Starting heights cover 60 units, 25 of them above the top, so some 40 of the 98 are to be
    // expected.
    EXPECT_GT(restarted, 10);
}

TEST_F(ParticleFrame, ASystemWithNothingAliveWritesNothing) {
    struct Case {
        const char* name;
        int count;
        bool emitThenRelease;
    };
    const Case cases[] = {{"never emitted", 10, false},
                          {"no elements", 0, false},
                          {"negative count", -4, false},
                          {"released", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem system(c.count);
        if (c.emitThenRelease) {
            system.emit(PARTICLE_ORBIT, 0.0f, 0.0f);
            system.release();
        }
        EXPECT_GE(system.count(), 0);
        // Emitting into a system without elements must do no harm either.
        if (c.count <= 0) {
            system.emit(PARTICLE_MOTE, 0.0f, 0.0f);
        }
        startFrame();
        system.updateAndDraw(frameFactor, batch);
        EXPECT_EQ(batch.particleVertexCursor, 0);
        EXPECT_EQ(batch.particleTriangleCount, 0);
        EXPECT_TRUE(untouchedFrom(0));
    }
}

TEST_F(ParticleFrame, AnUnknownKindLeavesTheSystemAsItWas) {
    ParticleSystem system(5);
    system.emit(PARTICLE_MOTE, 0.0f, 0.0f);
    std::vector<Particle> before(system.elements(), system.elements() + 5);
    // The first number after this seed. It must still be the next one after the refused emissions,
    // which shows that they drew nothing.
    const int next = randomRun(31u, 1)[0];
    platform::seedRandom(31u);
    for (int32_t kind : {-1, 4, 1000}) {
        system.emit(kind, 1.0f, 1.0f);
    }
    EXPECT_TRUE(sameParticles(before.data(), system.elements(), 5));
    EXPECT_EQ(platform::nextRandom(), next);
}

// More elements than the buffer holds: the frame stops at 600 vertices and the rest still move.
TEST_F(ParticleFrame, NothingIsWrittenPastTheBuffer) {
    // The motes take 588 of the 600 vertices, which leaves room for two of the thirty stars.
    ParticleSystem motes(98);
    ParticleSystem stars(30);
    motes.emit(PARTICLE_MOTE, 0.0f, 0.0f);
    stars.emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        startFrame();
        motes.updateAndDraw(frameFactor, batch);
        stars.updateAndDraw(frameFactor, batch);
        EXPECT_EQ(batch.particleVertexCursor, PARTICLE_VB_VERTICES);
        EXPECT_EQ(batch.particleTriangleCount, PARTICLE_VB_VERTICES / 3);
        EXPECT_TRUE(untouchedFrom(PARTICLE_VB_VERTICES));
    }
    // The stars that found no room moved all the same.
    EXPECT_NE(stars.elements()[29].size, 0.0f);

    // Without a buffer the step must still advance the phases, yet count nothing as drawn.
    batch.particleVertices = nullptr;
    startFrame();
    const float phase = stars.elements()[0].growth;
    stars.updateAndDraw(frameFactor, batch);
    EXPECT_EQ(batch.particleVertexCursor, 0);
    EXPECT_EQ(batch.particleTriangleCount, 0);
    EXPECT_NE(stars.elements()[0].growth, phase);
}

// The screens' fill of the real buffer holds what the systems draw, in the gameplay order.
TEST(ParticleBuffer, TheGameplayFillWritesTheStarsThenTheBurstsIntoTheLockedBuffer) {
    HeadlessScreen screen(0);
    ASSERT_TRUE(screen.ready());
    GraphicsResources own;
    // A real buffer for the fill to lock, put in place of the shared resources before anything is
    // drawn.
    own.particleVB = createDynamicBuffer(PARTICLE_VB_VERTICES);
    useGraphicsResources(own);
    ASSERT_NE(graphics().particleVB, nullptr);
    createParticleSystems();
    frameFactor = 0.01f;
    particleEffects().towerSparkles->emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    particleEffects().burstCentre->emit(PARTICLE_SPARK, 1.0f, 2.0f);
    // These belong to the menu: were the gameplay fill to draw them too, the count below would
    // pass 40 squares.
    particleEffects().menuMotes->emit(PARTICLE_MOTE, 0.0f, 0.0f);
    fillGameplayParticles(frameFactor);
    // Thirty stars and the ten sparks of the centre burst; the systems that were not emitted add
    // nothing.
    EXPECT_EQ(particleFrame().particleVertexCursor, 40 * 6);
    EXPECT_EQ(particleFrame().particleTriangleCount, 80);
    // The pointer is valid only while the buffer is locked, so the fill must not leave it set.
    EXPECT_EQ(particleFrame().particleVertices, nullptr);

    void* data = nullptr;
    ASSERT_TRUE(platform::lockVertexBuffer(graphics().particleVB, 0, 0, &data));
    const CubeVertex* written = static_cast<const CubeVertex*>(data);
    EXPECT_EQ(written[0].z, 0.0f); // a star first
    EXPECT_EQ(written[0].diffuse, 0xFFFFFFFFu);
    // Vertex 180 is the first one after the thirty stars, and -10 is the sparks' plane.
    EXPECT_EQ(written[30 * 6].z, -10.0f); // then the centre burst
    EXPECT_EQ(written[30 * 6].diffuse, particleEffects().burstCentre->elements()[0].colour);
    platform::unlockVertexBuffer(graphics().particleVB);

    // Each fill starts its batch afresh.
    fillMenuParticles(frameFactor);
    // 588 and not 240 + 588: the cursor went back to zero first.
    EXPECT_EQ(particleFrame().particleVertexCursor, 98 * 6);
    EXPECT_EQ(particleFrame().particleTriangleCount, 98 * 2);

    // With no buffer the systems move and nothing is counted.
    platform::releaseVertexBuffer(graphics().particleVB);
    useGraphicsResources({});
    const float phase = particleEffects().towerSparkles->elements()[0].growth;
    fillGameplayParticles(frameFactor);
    EXPECT_EQ(particleFrame().particleTriangleCount, 0);
    EXPECT_NE(particleEffects().towerSparkles->elements()[0].growth, phase);
    releaseParticleSystems();
}

} // namespace
