#pragma once
// The one-message error log: a start-up step that fails writes its message here, and the very last
// step of the run shows whatever the log holds in a box captioned "Fatal error" and deletes it.
// From its first message to the end of its report a run holds the log (an advisory lock), and a
// run that finds the log held by another leaves it alone: that run is still going, its message is
// no leftover.

// Derives the log's name from the program file: its name with "_error.txt" appended, in the
// current directory.
void initErrorLog();
// Replaces the log's content with text (at most 199 characters are ever shown).
void logError(const char* text);
// Shows and deletes a log left by this run or an earlier one; nothing when there is none or when
// another run holds it. The box shows the logged text and, on a line below, why the platform
// failed; standard error gets both. True when this run logged a message: the run ends with a
// fatal error.
bool reportFatalError();

// This run's last message and the platform's reason for it ("" when none is pending), for tools
// that report a failed start themselves.
const char* lastLoggedMessage();
const char* lastLoggedReason();

// The log file's name, for tests ("" when the program path had no directory part).
const char* errorLogName();
