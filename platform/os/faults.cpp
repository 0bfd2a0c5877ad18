#include "platform/os/faults.h"

#include "platform/os/failure_reason.h"

namespace platform {

namespace {
struct FaultArm {
    bool armed = false;
    int skip = 0;
};
FaultArm faults[FAULT_COUNT];
} // namespace

void injectFault(FaultPoint point, int skip) {
    faults[point] = {true, skip};
}

void clearFaults() {
    for (FaultArm& fault : faults) {
        fault = {};
    }
}

bool faultTriggered(FaultPoint point) {
    FaultArm& fault = faults[point];
    if (!fault.armed) {
        return false;
    }
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    setFailureReason("failure injected by a test");
    return true;
}

} // namespace platform
