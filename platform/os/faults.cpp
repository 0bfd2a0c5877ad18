/*
 * Keeps one arm for each fault point: tests set it, the platform's steps query it, and each query
 * uses up one skip.
 */
#include "platform/os/faults.h"

#ifdef LUMENSPIRE_TEST_SEAMS

#include "platform/os/failure_reason.h"

namespace platform {

namespace {
struct FaultArm {
    bool armed = false;
    int skip = 0;
};
FaultArm faultArms[FAULT_COUNT];
} // namespace

void injectFault(FaultPoint point, int skip) {
    faultArms[point] = {true, skip};
}

void clearFaults() {
    for (FaultArm& fault : faultArms) {
        fault = {};
    }
}

bool faultTriggered(FaultPoint point) {
    FaultArm& fault = faultArms[point];
    if (!fault.armed) {
        return false;
    }
    // With skip 2 two calls pass and the third fails; the arm stays set until clearFaults.
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    setFailureReason("failure injected by a test");
    return true;
}

} // namespace platform

#endif
