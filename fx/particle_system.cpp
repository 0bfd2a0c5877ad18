/*
 * Simulates small squares and turns them into textured triangles. emit starts all elements of a
 * system through startParticle, which draws their random speeds, sizes and colours by kind. After
 * that, updateAndDraw moves each live element once per frame and appends its square to the batch
 * that all systems of the frame share. Sparks and shards die, while motes and orbiting stars go on
 * until the next emit or the release. The kind chosen at the start selects the motion in move and
 * the depth and atlas quarter in writeSquare.
 */
#include "fx/particle_system.h"

#include <cmath>
#include <new>

#include "graphics/graphics_resources.h"
#include "platform/os/random.h"

namespace {

constexpr float FIELD_LIMIT = 20.0f; // sparks and shards die outside this square
constexpr float MOTE_FLOOR = -15.0f;
constexpr float MOTE_RESTART_Y = -12.5f;
constexpr float MAX_BURST_SIZE = 5.0f;
constexpr uint32_t BURST_SPARK_ALPHA = 0xBE000000u;
constexpr uint32_t SHARD_COLOUR = 0x64FFFFFFu;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// Half a texel inside each quarter of the 256 x 256 atlas.
constexpr float NEAR_LOW = 0.001953125f;
constexpr float NEAR_HIGH = 0.498046875f;
constexpr float FAR_LOW = 0.501953125f;
constexpr float FAR_HIGH = 0.998046875f;

struct KindLook {
    float z;
    float uLeft, uRight, vTop, vBottom;
};

// Indexed by ParticleKind without a check, so the rows must keep the enum's order; emit turns away
// kinds outside it.
const KindLook kindLooks[4] = {
    {-10.0f, NEAR_LOW, NEAR_HIGH, NEAR_LOW, NEAR_HIGH}, // spark: top left
    {-10.0f, FAR_LOW, FAR_HIGH, NEAR_LOW, NEAR_HIGH},   // shard: top right
    {-40.0f, NEAR_LOW, NEAR_HIGH, FAR_LOW, FAR_HIGH},   // mote: bottom left
    {0.0f, FAR_LOW, FAR_HIGH, FAR_LOW, FAR_HIGH},       // orbiting star: bottom right
};

int draw(int n) {
    return platform::nextRandom() % n;
}

// A speed between 7500 k and 55266 k, from two draws.
double spread(double k) {
    // For example, a first draw of 15000 gives m = 30000, and a second of 10000 gives (10000 +
    // 15000) k: 25 units per second for a spark with k = 0.001. The result is above zero for a
    // positive k, so a burst element cannot stand still.
    const int m = 15000 + draw(30000);
    return (draw(m) + m / 2) * k;
}

// The sign draw comes after the value it applies to.
float withRandomSign(double value) {
    return static_cast<float>(draw(100) < 50 ? -value : value);
}

void startBurst(Particle& p, float x, float y, double speed) {
    p.position.x = static_cast<float>(x + draw(2500) * 0.0001);
    p.position.y = static_cast<float>(y + draw(2500) * 0.0001);
    p.velocity.x = withRandomSign(spread(speed));
    p.velocity.y = withRandomSign(spread(speed));
}

void startParticle(Particle& p, int32_t kind, float x, float y) {
    p.alive = true;
    p.kind = kind;
    switch (kind) {
    case PARTICLE_SPARK: {
        startBurst(p, x, y, 0.001);
        p.size = 1.0f;
        p.growth = static_cast<float>(draw(2000) * 0.003);
        // One statement per draw fixes the order red, green, blue; inside a single expression the
        // compiler could make the calls in another order.
        const uint32_t red = static_cast<uint32_t>(draw(255));
        const uint32_t green = static_cast<uint32_t>(draw(255));
        const uint32_t blue = static_cast<uint32_t>(draw(255));
        p.colour = BURST_SPARK_ALPHA | red << 16 | green << 8 | blue;
        break;
    }
    case PARTICLE_SHARD:
        startBurst(p, x, y, 0.002);
        p.size = 0.4f;
        p.growth = static_cast<float>(draw(2000) * 0.001);
        p.colour = SHARD_COLOUR;
        break;
    case PARTICLE_MOTE: {
        p.position.x = static_cast<float>(-6.0 + draw(600) * 0.02);
        // Heights run from -15 to 44.99. A mote that starts above 20 goes to the restart height in
        // its first update, so the motes begin spread over the way up and do not rise as one row.
        p.position.y = static_cast<float>(-15.0 + draw(6000) * 0.01);
        p.velocity.x = withRandomSign(spread(0.000005));
        p.velocity.y = static_cast<float>(spread(0.00004));
        static constexpr float moteSizes[3] = {0.45f, 0.35f, 0.25f};
        p.size = moteSizes[draw(3)];
        p.growth = 0.0f;
        p.colour = WHITE;
        break;
    }
    default: // PARTICLE_ORBIT: position and size come from the first update
        p.position = {};
        // Not speeds but start angles in radians, 600 and more for x. The sine repeats, so their
        // size only serves to scatter the stars along their path.
        p.velocity.x = withRandomSign(spread(0.08));
        p.velocity.y = withRandomSign(spread(0.02));
        p.size = 0.0f;
        p.growth = static_cast<float>(draw(7000) * 0.001);
        p.colour = WHITE;
        break;
    }
}

bool outsideField(float value) {
    return value > FIELD_LIMIT || value < -FIELD_LIMIT;
}

void move(Particle& p, float dt) {
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
    switch (p.kind) {
    case PARTICLE_SPARK:
    case PARTICLE_SHARD:
        if (outsideField(p.position.x) || outsideField(p.position.y)) {
            p.alive = false;
        }
        p.size += p.growth * dt;
        // A spark grows from 1 by at most 5.997 per second, so this limit takes at least two
        // thirds of a second. One with no growth dies by leaving the field.
        if (p.size > MAX_BURST_SIZE) {
            p.alive = false;
        }
        break;
    case PARTICLE_MOTE:
        if (p.position.y > FIELD_LIMIT || p.position.y < MOTE_FLOOR) {
            // A mote is reused, not killed: it gets a new column and a new rising speed but keeps
            // its size and sideways drift.
            p.position.y = MOTE_RESTART_Y;
            p.position.x = static_cast<float>(-6.0 + draw(600) * 0.02);
            p.velocity.y = static_cast<float>(spread(0.00004));
        }
        break;
    default: // PARTICLE_ORBIT
        // Replaces the position that the common step above worked out from the phases. The x phase
        // advances by 1 and the y phase by 0.8 per second, so x repeats after about 6.3 seconds
        // and y after about 7.9, and the path is a looping figure within 4 units of the centre.
        p.position.x = 4.0f * std::sin(p.velocity.x);
        p.velocity.x += 1.0f * dt;
        p.position.y = 4.0f * std::sin(p.velocity.y);
        p.velocity.y += 0.8f * dt;
        // Swings between 0 and 2, so a star shrinks to nothing and grows again.
        p.size = 1.0f + std::sin(p.growth);
        p.growth += 0.6f * dt;
        break;
    }
}

void writeSquare(const Particle& p, CubeVertex* out) {
    const KindLook& look = kindLooks[p.kind];
    const float x = p.position.x;
    const float y = p.position.y;
    const float s = p.size;
    const uint32_t c = p.colour;
    // Two triangles that share the diagonal from top left to bottom right. Both run in the same
    // direction round the square, so face culling treats them alike.
    out[0] = {x + s, y - s, look.z, c, look.uRight, look.vBottom};
    out[1] = {x - s, y - s, look.z, c, look.uLeft, look.vBottom};
    out[2] = {x - s, y + s, look.z, c, look.uLeft, look.vTop};
    out[3] = {x - s, y + s, look.z, c, look.uLeft, look.vTop};
    out[4] = {x + s, y + s, look.z, c, look.uRight, look.vTop};
    out[5] = {x + s, y - s, look.z, c, look.uRight, look.vBottom};
}

} // namespace

ParticleSystem::ParticleSystem(int count) {
    elements_ = new (std::nothrow) Particle[count > 0 ? count : 0];
    // Zero after a failed allocation, which keeps every loop over the elements away from the null
    // array. New elements are not alive, so nothing is drawn before the first emit.
    count_ = elements_ ? (count > 0 ? count : 0) : 0;
}

ParticleSystem::~ParticleSystem() {
    release();
}

void ParticleSystem::release() {
    count_ = 0;
    delete[] elements_;
    elements_ = nullptr;
}

void ParticleSystem::emit(int32_t kind, float x, float y) {
    if (kind < PARTICLE_SPARK || kind > PARTICLE_ORBIT) {
        return;
    }
    // Live elements are restarted too: a new burst cuts off the one still flying.
    for (int i = 0; i < count_; ++i) {
        startParticle(elements_[i], kind, x, y);
    }
}

void ParticleSystem::updateAndDraw(float seconds, ParticleBatch& batch) {
    const float dt = seconds;
    for (int i = 0; i < count_; ++i) {
        Particle& p = elements_[i];
        if (!p.alive) {
            continue;
        }
        move(p, dt);
        // Whatever the systems hold, nothing goes past the end of the buffer.
        if (batch.particleVertices && batch.particleVertexCursor >= 0 &&
            batch.particleVertexCursor + 6 <= PARTICLE_VB_VERTICES) {
            // With 600 vertices the last square that fits starts at 594.
            writeSquare(p, batch.particleVertices + batch.particleVertexCursor);
            batch.particleVertexCursor += 6;
            batch.particleTriangleCount += 2;
        }
    }
}
