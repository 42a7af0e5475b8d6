#pragma once
// Faults of the C runtime's fread, for programs linked with -Wl,--wrap=fread: every call goes
// to the real fread until a fault is armed; then, counting from the arming, the n-th call
// comes back short, and with kFromThenOn every later call reads nothing, as from a device that
// has failed.

#include <cstddef>
#include <string>

namespace faults {

enum class ReadFault { kShortOnce, kFromThenOn };

// The n-th fread from now on (n from 1) reads at most `keep` items.
void ArmReadFault(int n, std::size_t keep, ReadFault fault);
void DisarmReadFault();

// Whether the armed fault has struck, and the path and position of the file it struck.
bool ReadFaultStruck();
std::string ReadFaultPath();
long ReadFaultOffset();

}  // namespace faults
