#pragma once
// Tries, on a thread of its own, whether a sound output can be opened again after the one in use
// went away. An open may wait as long as a sound server takes to answer, or for ever on one that
// has stopped without closing its connection; the frame loop never waits with it.

namespace platform {

// Starts trying once a second to open, and at once close, an output of this format (32-bit
// floating point). Nothing happens while a probe is already running.
void startOutputProbe(int frequency, int channels);
// True once a try opened an output; the probe has then ended and its thread is let go.
bool outputProbeSucceeded();
// Ends the probe: at once between two tries; a try that hangs in the sound library is left to
// end by itself.
void stopOutputProbe();

} // namespace platform
