#pragma once
// The game's own threads that work ahead (decoding pictures and sounds while the launcher waits
// for the player) give way to the thread that shows what the player sees.

namespace platform {

// Lowers the calling thread's priority for the rest of its life. Does nothing where it cannot.
void workInBackground();

} // namespace platform
