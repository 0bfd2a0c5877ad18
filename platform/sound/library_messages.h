#pragma once
// What the sound libraries under SDL would print of their own. ALSA writes every step of a failed
// open to standard error (eight lines for a machine without a sound card), before the game has
// said anything; here its messages are kept instead, and the game's own line names the first.

namespace platform {

// Takes ALSA's messages from now on, if ALSA is there at all. Call before the sound starts.
void keepSoundLibraryMessages();
// The first message kept since the last call, written into text as " (ALSA: ...)", ready to follow
// the game's own reason; "" when there was none.
void takeSoundLibraryMessage(char* text, int size);

} // namespace platform
