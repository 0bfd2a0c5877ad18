#pragma once
// Failure injection for the start-up steps whose real failure cannot be provoked on demand.
// Tests name a step; the platform call for it then fails as the real one would. Only the builds
// with the test seams (LUMENSPIRE_TEST_SEAMS: the suite, the tools, the benchmarks) have them: in
// the installed program a fault point is a constant false that the compiler removes.

namespace platform {

enum FaultPoint : int {
    FAULT_WINDOW_CREATE,
    FAULT_GRAPHICS_OPEN,
    FAULT_DEVICE_CREATE,
    FAULT_NO_R5G6B5,      // the driver renders into no 5-6-5 target
    FAULT_NO_X1R5G5B5,    // nor into a 5-5-5 one
    FAULT_TEXTURE_CREATE, // every texture creation fails from the armed count on
    FAULT_TEXTURE_32BIT,  // textures come back without 32-bit ARGB
    FAULT_SPRITE_BATCH_CREATE,
    FAULT_VERTEX_BUFFER_CREATE, // every vertex buffer creation fails from the armed count on
    FAULT_DIALOG_PICTURE,       // a dialog window has neither a framebuffer nor a renderer
    FAULT_COUNT
};

#ifdef LUMENSPIRE_TEST_SEAMS
// Arms a fault: the (skip + 1)-th call of that step fails, and every later one too.
void injectFault(FaultPoint point, int skip = 0);
void clearFaults();
// Called by the platform step itself; counts the call.
bool faultTriggered(FaultPoint point);
#else
constexpr bool faultTriggered(FaultPoint) {
    return false;
}
#endif

} // namespace platform
