#pragma once
// The GL driver started ahead of the game's window. Loading and linking a driver (a software one
// brings a whole compiler with it) takes tens of milliseconds; done on a thread of its own while
// the launcher waits for the player, the window made after the click finds it loaded.

namespace platform {

// Starts the driver on a thread through a display of its own that needs no window system. Does
// nothing where there is no such display or no thread can be started.
void startDriverWarmUp();
// Waits for that thread: the game's window and context never start the driver at the same time.
void finishDriverWarmUp();
// Lets the warm display go once the game's own context holds the driver (or none will be made).
void endDriverWarmUp();

} // namespace platform
