// The reference for the game's frame and memory: a minimal SDL2 + GL 3.3 program that draws the
// work of a gameplay frame with a full tower, with one program, one buffer and one draw per kind
// of work, into an offscreen target of the screen size, and presents that target into a window
// opened as the game opens its own (the whole desktop), scaled the same way.
//
//   reference_frame WIDTH HEIGHT FRAMES [--count-gl-calls | --paced]
//
// The work: a cleared target; the backdrop over the whole screen; 280 translucent textured cubes
// of the tower's size and places, far to near, with their faces far to near, blended by their
// own colour, depth tested and written, with linear fog; 80 additive particles tested against the
// depth; the blended sprites (the target picture twice over, as the game draws the outgoing
// picture under the incoming one at rest, the counters, the cursor); the present. The textures
// are of the game's sizes. It prints the median frame time over FRAMES frames (each finished by
// glFinish) and the peak resident memory of the run, one "name value" a line; with
// --count-gl-calls also the GL calls of a frame, in all and by kind (the timing then includes
// the counting). With --paced each frame is held to the display's refresh as the game holds its
// own (finished, then a sleep to its due time and a spin of at most 0.2 ms before the swap), and
// it prints the intervals between the swaps and the main thread's processor time per frame.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>

#include "tests/frame_intervals.h"
#include "tests/gl_call_count.h"

namespace {

// Packed to 24 bytes: position at 0, colour at 12, texture coordinates at 16. The attribute
// pointers in main repeat these offsets as plain numbers, so a change of fields must be made there
// too. The colour is written as 0xAARRGGBB.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The clip-space w goes on as the depth for the fog. Under the perspective matrix it is the
// distance along the view axis in world units; under the pixel matrix it is 1.
const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texCoord;
uniform mat4 transform;
out vec4 colour;
out vec2 uv;
out float depth;
void main() {
    gl_Position = transform * vec4(position, 1.0);
    colour = diffuse;
    uv = texCoord;
    depth = gl_Position.w;
}
)";

// One program for everything: the fog range is empty for the flat work.
const char* const fragmentSource = R"(#version 330 core
in vec4 colour;
in vec2 uv;
in float depth;
uniform sampler2D picture;
uniform vec2 fogRange;
out vec4 result;
void main() {
    vec4 texel = texture(picture, uv);
    float f = fogRange.y > fogRange.x
                  ? clamp((fogRange.y - depth) / (fogRange.y - fogRange.x), 0.0, 1.0) : 1.0;
    result = vec4(f * texel.rgb * colour.rgb, texel.a * colour.a);
}
)";

// Needs no vertex data: vertex numbers 0 to 3 give uv (0,0), (1,0), (0,1) and (1,1), which become
// the corners from -1 to 1, so a strip of four fills the viewport.
const char* const presentVertexSource = R"(#version 330 core
out vec2 uv;
void main() {
    uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const presentFragmentSource = R"(#version 330 core
uniform sampler2D target;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(target, uv);
}
)";

// The compile status is not read here; a shader that did not compile shows up as a failed link in
// program().
GLuint shader(GLenum type, const char* source) {
    GLuint made = glCreateShader(type);
    glShaderSource(made, 1, &source, nullptr);
    glCompileShader(made);
    return made;
}

GLuint program(const char* vertex, const char* fragment) {
    GLuint made = glCreateProgram();
    GLuint v = shader(GL_VERTEX_SHADER, vertex);
    GLuint f = shader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(made, v);
    glAttachShader(made, f);
    glLinkProgram(made);
    // Deleting an attached shader only marks it; it goes when the program does.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = GL_FALSE;
    glGetProgramiv(made, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "reference_frame: a program does not link\n");
        std::exit(1);
    }
    return made;
}

// A texture of the size with a pattern whose alpha varies where the texture has alpha.
GLuint texture(int size, bool alpha, std::vector<uint32_t>& scratch, int height = 0) {
    const int width = size;
    height = height > 0 ? height : size;
    scratch.resize(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
        uint32_t value = static_cast<uint32_t>(i * 2654435761u);
        scratch[i] = alpha ? value : value | 0xFF000000u;
    }
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 scratch.data());
    return made;
}

// Appends two triangles, a b c and b d c, that share the edge from b to c. The corners come as top
// left, top right, bottom left, bottom right: u grows from a to b, v from a to c. Culling is never
// enabled, so the winding has no effect.
void quad(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
          uint32_t colour, float u0, float v0, float u1, float v1) {
    const Vertex corners[4] = {{a.x, a.y, a.z, colour, u0, v0},
                               {b.x, b.y, b.z, colour, u1, v0},
                               {c.x, c.y, c.z, colour, u0, v1},
                               {d.x, d.y, d.z, colour, u1, v1}};
    for (int i : {0, 1, 2, 1, 3, 2}) {
        out.push_back(corners[i]);
    }
}

// The tower's 280 cubes at their slots, sorted far to near from the eye, each face far to near.
std::vector<Vertex> towerVertices(glm::vec3 eye, float angle) {
    // The centre stays unturned because the scene matrix turns it when drawn; the distance is
    // measured after the turn, as the eye sees it.
    struct Cube {
        glm::vec3 centre;
        float distance;
    };
    std::vector<Cube> cubes;
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0));
    for (int column = 0; column < 28; ++column) {
        for (int row = 0; row < 10; ++row) {
            const float pitch = 2.15f;
            const float y = 5.0f - pitch * row;
            // The columns walk round a square in sides of 8, 6, 8 and 6, the longer sides owning
            // the corners. Column 7 lands at x = -7.525 + 7 * 2.15 = 7.525, and column 8 starts
            // the next side one pitch further in z, at -5.375.
            glm::vec3 c = column < 8    ? glm::vec3(-7.525f + pitch * column, y, -7.525f)
                          : column < 14 ? glm::vec3(7.525f, y, -5.375f + pitch * (column - 8))
                          : column < 22 ? glm::vec3(7.525f - pitch * (column - 14), y, 7.525f)
                                        : glm::vec3(-7.525f, y, 5.375f - pitch * (column - 22));
            const glm::vec3 world = glm::vec3(turn * glm::vec4(c, 1.0f));
            cubes.push_back({c, glm::length(world - eye)});
        }
    }
    // Far cubes must come first: the tower writes depth while it blends, so a near cube drawn
    // early would reject the ones behind it instead of letting them show through.
    std::sort(cubes.begin(), cubes.end(),
              [](const Cube& a, const Cube& b) { return a.distance > b.distance; });
    std::vector<Vertex> out;
    for (const Cube& cube : cubes) {
        struct Face {
            glm::vec3 normal, across, up;
        };
        // The three vectors of a face have length 1, so a cube has edges of 2 and the pitch of
        // 2.15 leaves gaps of 0.15.
        const Face faces[6] = {
            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
        int order[6] = {0, 1, 2, 3, 4, 5};
        // A face's centre is the cube's centre plus the normal; it is turned like the cube before
        // measuring, so the order holds for any angle.
        auto faceDistance = [&](int f) {
            const glm::vec3 centre = cube.centre + faces[f].normal;
            return glm::length(glm::vec3(turn * glm::vec4(centre, 1.0f)) - eye);
        };
        std::sort(order, order + 6,
                  [&](int a, int b) { return faceDistance(a) > faceDistance(b); });
        for (int f : order) {
            const Face& face = faces[f];
            const glm::vec3 m = cube.centre + face.normal;
            quad(out, m - face.across + face.up, m + face.across + face.up,
                 m - face.across - face.up, m + face.across - face.up, 0xBF914C93u, 0.0f, 0.0f,
                 0.123f, 0.123f);
        }
    }
    // 280 cubes of 6 faces and 6 vertices make 10080 vertices, or 241920 bytes.
    return out;
}

long long monotonicNanos(clockid_t clock = CLOCK_MONOTONIC) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The game's way of pacing: the finished frame waits for its due time, one refresh after the last
// one's, asleep until 0.2 ms before it and spinning the rest; a frame a whole period late starts
// the cadence anew.
struct Pacing {
    long long period = 0;
    long long due = 0;
    void hold() {
        glFinish();
        const long long now = monotonicNanos();
        if (due == 0 || now >= due + period) {
            due = now;
            return;
        }
        const long long wake = due - 200000;
        if (now < wake) {
            const timespec until = {static_cast<time_t>(wake / 1000000000LL),
                                    static_cast<long>(wake % 1000000000LL)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
        }
        while (monotonicNanos() < due) {
        }
    }
    void next(long long swapStart) {
        const long long swapEnd = monotonicNanos();
        if (swapEnd - swapStart > period / 4) {
            due = swapEnd;
        }
        due += period;
    }
};

void printPaced(const std::vector<long long>& swapEnds, long long cpuNanos) {
    printFrameIntervals(swapEnds.data(), static_cast<int>(swapEnds.size()));
    std::printf("main_cpu_ms_per_frame %.4f\n",
                swapEnds.empty() ? 0.0 : static_cast<double>(cpuNanos) / 1e6 / swapEnds.size());
}

} // namespace

int main(int argc, char** argv) {
    const int width = argc > 3 ? std::atoi(argv[1]) : 800;
    const int height = argc > 3 ? std::atoi(argv[2]) : 600;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 100;
    const bool countCalls = argc > 4 && std::string(argv[4]) == "--count-gl-calls";
    const bool paced = argc > 4 && std::string(argv[4]) == "--paced";
    if (width <= 0 || height <= 0 || frames <= 0 || (argc > 4 && !countCalls && !paced) ||
        argc > 5) {
        std::fprintf(stderr,
                     "usage: reference_frame WIDTH HEIGHT FRAMES [--count-gl-calls | --paced]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "reference_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "reference_frame: %s\n", SDL_GetError());
        return 1;
    }
    Pacing pacing;
    if (paced) {
        // As the game: the retrace where the swap waits for it, else the hold.
        if (SDL_GL_SetSwapInterval(1) != 0) {
            SDL_GL_SetSwapInterval(0);
        }
        SDL_DisplayMode mode;
        const int refresh = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                                ? mode.refresh_rate
                                : 60;
        pacing.period = 1000000000LL / refresh;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    // The game's textures by size: crystal, mist, two fades, menu backdrop, options, target
    // picture, help, gameplay backdrop, particle, and the words of the results, the sound sign,
    // the colour marks, the help's second page and its caption.
    std::vector<uint32_t> scratch;
    const GLuint crystal = texture(256, false, scratch);
    texture(512, true, scratch);
    texture(16, false, scratch);
    texture(16, false, scratch);
    texture(1024, false, scratch);
    const GLuint options = texture(512, true, scratch);
    const GLuint panels = texture(512, true, scratch);
    texture(1024, false, scratch);
    const GLuint backdrop = texture(1024, false, scratch);
    const GLuint particle = texture(256, false, scratch);
    texture(512, true, scratch, 256);
    texture(256, true, scratch, 64);
    texture(128, true, scratch);
    texture(1024, false, scratch);
    texture(512, true, scratch, 64);
    std::vector<uint32_t>().swap(scratch);

    GLuint target = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    const GLuint scene = program(vertexSource, fragmentSource);
    const GLuint present = program(presentVertexSource, presentFragmentSource);
    const GLint transformAt = glGetUniformLocation(scene, "transform");
    const GLint fogAt = glGetUniformLocation(scene, "fogRange");

    const glm::vec3 eye(0.0f, -15.2f, -47.0f);
    const float angle = 0.0f; // the tower at rest facing the camera, as in the game's benchmark
    const glm::mat4 view = glm::lookAtLH(eye, glm::vec3(0.0f, 4.1f, 0.0f), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspectiveLH_ZO(
        0.7853982f, static_cast<float>(width) / static_cast<float>(height), 1.0f, 80.0f);
    const glm::mat4 world = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0));
    const glm::mat4 sceneTransform = projection * view * world;
    glm::mat4 screen(1.0f);
    screen[0][0] = 2.0f / static_cast<float>(width);
    screen[1][1] = -2.0f / static_cast<float>(height);
    screen[3][0] = -1.0f;
    screen[3][1] = 1.0f;

    // Everything in one buffer: backdrop, tower, particles, sprites.
    std::vector<Vertex> vertices;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    quad(vertices, {0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}, 0xFFFFFFFFu, 0, 0, 0.78f, 0.59f);
    const GLint towerFirst = static_cast<GLint>(vertices.size());
    const std::vector<Vertex> tower = towerVertices(eye, angle);
    vertices.insert(vertices.end(), tower.begin(), tower.end());
    const GLint particleFirst = static_cast<GLint>(vertices.size());
    for (int i = 0; i < 80; ++i) {
        const glm::vec3 at(std::sin(i * 0.7f) * 9.0f, 5.0f - (i % 10) * 2.0f,
                           -9.0f + std::cos(i * 0.7f) * 3.0f);
        const float s = 1.2f; // about the half width of the game's sparks, shards and stars
        quad(vertices, at + glm::vec3(-s, s, 0), at + glm::vec3(s, s, 0), at + glm::vec3(-s, -s, 0),
             at + glm::vec3(s, -s, 0), 0xFFC0A080u, 0, 0, 1, 1);
    }
    // The sprites at about the game's sizes: the target picture at the top left, twice over, the
    // counters' panel at the bottom right with six numbers on it, the cursor.
    const GLint panelFirst = static_cast<GLint>(vertices.size());
    for (int picture = 0; picture < 2; ++picture) {
        quad(vertices, {0, 0, 0}, {w * 0.244f, 0, 0}, {0, h * 0.397f, 0},
             {w * 0.244f, h * 0.397f, 0}, 0xFFFFFFFFu, 0, 0, 0.38f, 0.46f);
    }
    const GLint spriteFirst = static_cast<GLint>(vertices.size());
    quad(vertices, {w * 0.81f, h * 0.7f, 0}, {w * 0.96f, h * 0.7f, 0}, {w * 0.81f, h * 0.975f, 0},
         {w * 0.96f, h * 0.975f, 0}, 0xFFFFFFFFu, 0.5f, 0.5f, 0.73f, 0.82f);
    for (int i = 0; i < 6; ++i) {
        const float x = w * 0.87f;
        const float y = h * 0.72f + i * 24.0f;
        quad(vertices, {x, y, 0}, {x + 48, y, 0}, {x, y + 20, 0}, {x + 48, y + 20, 0}, 0xFFFFFFFFu,
             0, 0, 0.09f, 0.04f);
    }
    quad(vertices, {w / 2, h / 2, 0}, {w / 2 + 21, h / 2, 0}, {w / 2, h / 2 + 43, 0},
         {w / 2 + 21, h / 2 + 43, 0}, 0xFFFFFFFFu, 0.57f, 0.1f, 0.61f, 0.18f);
    const GLint spriteEnd = static_cast<GLint>(vertices.size());

    GLuint buffer = 0;
    GLuint layout = 0;
    GLuint presentLayout = 0;
    glGenVertexArrays(1, &presentLayout);
    glGenVertexArrays(1, &layout);
    glBindVertexArray(layout);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(16));

    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    int shownWidth = windowWidth;
    int shownHeight = windowWidth * height / width;
    if (shownHeight > windowHeight) {
        shownHeight = windowHeight;
        shownWidth = windowHeight * width / height;
    }
    const GLint filter = shownWidth == width && shownHeight == height ? GL_NEAREST : GL_LINEAR;

    std::vector<double> times;
    GlCallCounts counted;
    if (countCalls) {
        countGlCalls();
    }
    std::vector<long long> swapEnds;
    long long cpuStart = 0;
    for (int frame = 0; frame < frames + 10; ++frame) {
        if (frame == 10) {
            counted = glCallCounts;
            cpuStart = monotonicNanos(CLOCK_THREAD_CPUTIME_ID);
        }
        const auto start = std::chrono::steady_clock::now();
        if (paced) {
            // A program on a desktop takes its events, as the game does every pass.
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(scene);
        glBindVertexArray(layout);
        glActiveTexture(GL_TEXTURE0);

        glUniformMatrix4fv(transformAt, 1, GL_FALSE, &screen[0][0]);
        glUniform2f(fogAt, 0.0f, 0.0f);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, backdrop);
        glDrawArrays(GL_TRIANGLES, 0, towerFirst);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, panels);
        glDrawArrays(GL_TRIANGLES, panelFirst, spriteFirst - panelFirst);

        glUniformMatrix4fv(transformAt, 1, GL_FALSE, &sceneTransform[0][0]);
        glUniform2f(fogAt, 50.0f, 70.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_SRC_ALPHA, GL_SRC_COLOR);
        glBindTexture(GL_TEXTURE_2D, crystal);
        glDrawArrays(GL_TRIANGLES, towerFirst, particleFirst - towerFirst);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, particle);
        glDrawArrays(GL_TRIANGLES, particleFirst, panelFirst - particleFirst);

        glUniformMatrix4fv(transformAt, 1, GL_FALSE, &screen[0][0]);
        glUniform2f(fogAt, 0.0f, 0.0f);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, options);
        glDrawArrays(GL_TRIANGLES, spriteFirst, spriteEnd - spriteFirst);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport((windowWidth - shownWidth) / 2, (windowHeight - shownHeight) / 2, shownWidth,
                   shownHeight);
        glDisable(GL_BLEND);
        glUseProgram(present);
        glBindVertexArray(presentLayout);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (paced) {
            pacing.hold();
            const long long swapStart = monotonicNanos();
            SDL_GL_SwapWindow(window);
            pacing.next(swapStart);
            if (frame >= 10) {
                swapEnds.push_back(monotonicNanos());
            }
            continue;
        }
        SDL_GL_SwapWindow(window);
        glFinish();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (frame >= 10) {
            times.push_back(ms);
        }
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    if (paced) {
        printPaced(swapEnds, monotonicNanos(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
    } else {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        std::printf("frame_ms %.3f\n", times[times.size() / 2]);
    }
    std::printf("peak_resident_kib %ld\n", usage.ru_maxrss);
    if (countCalls) {
        long long all = 0;
        for (int kind = 0; kind < GL_CALL_KINDS; ++kind) {
            const long long calls = glCallCounts.byKind[kind] - counted.byKind[kind];
            all += calls;
            std::printf("gl_%s_per_frame %.2f\n", glCallKindNames[kind],
                        static_cast<double>(calls) / frames);
        }
        std::printf("gl_calls_per_frame %.2f\n", static_cast<double>(all) / frames);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
