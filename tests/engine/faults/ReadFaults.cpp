/*
 * Counts fread calls down to an armed one, cuts that read short and records the file it hit.
 * Arming sets the countdown that __wrap_fread works through. The record outlasts the strike, until
 * the next arming or disarming clears it.
 */
#include "ReadFaults.h"

#include <cstdio>
#include <filesystem>

extern "C" std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count,
                                    std::FILE* file);

namespace {

// The engine reads on the calling thread only; the tests arm and read these on it too.
int callsLeft = 0;  // 0: disarmed
std::size_t kept = 0;
faults::ReadFault armed = faults::ReadFault::kShortOnce;
bool struck = false;
bool failedDevice = false;
std::string struckPath;
long struckOffset = -1;

}  // namespace

extern "C" std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count,
                                    std::FILE* file) {
    if (failedDevice) {
        return 0;
    }
    // Armed with 2, the first call leaves 1 and passes through; the second reaches 0 and strikes.
    // Zero then means disarmed, so a kShortOnce fault cannot repeat.
    if (callsLeft == 0 || --callsLeft > 0) {
        return __real_fread(buffer, size, count, file);
    }
    const std::size_t got = __real_fread(buffer, size, count < kept ? count : kept, file);
    struck = true;
    failedDevice = armed == faults::ReadFault::kFromThenOn;
    std::error_code ignored;
    struckPath =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fileno(file)), ignored)
            .string();
    struckOffset = std::ftell(file);
    return got;
}

namespace faults {

void ArmReadFault(int n, std::size_t keep, ReadFault fault) {
    // Clears failedDevice too; left set, it would return 0 before the new countdown could move.
    DisarmReadFault();
    callsLeft = n;
    kept = keep;
    armed = fault;
}

void DisarmReadFault() {
    callsLeft = 0;
    struck = false;
    failedDevice = false;
    struckPath.clear();
    struckOffset = -1;
}

bool ReadFaultStruck() {
    return struck;
}

std::string ReadFaultPath() {
    return struckPath;
}

long ReadFaultOffset() {
    return struckOffset;
}

}  // namespace faults
