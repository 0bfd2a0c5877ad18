#pragma once
// Why the platform's last failing call failed, in the platform's own words, so that a fatal
// message can tell the player more than which step gave up.

namespace platform {

// The reason given by the last call that failed ("" when none gave one), with the graphics
// library's pending error code where a context is current.
const char* failureReason();
// For failures the platform finds itself rather than hears from the system.
void setFailureReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clearFailureReason();

} // namespace platform
