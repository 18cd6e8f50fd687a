#pragma once

// The power-cut tests' helper programs end with the test that started them,
// even when the test is killed.
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

namespace stampora::powercut {

// Has `signal` sent to this process when the test ends; false if it has
// ended already. The test names itself in STAMPORA_POWERCUT_PARENT, since by
// now it may have died and this process been handed to another parent;
// started by hand, the parent is whoever started it.
inline bool endWithParent(int signal)
{
    const char* named = std::getenv("STAMPORA_POWERCUT_PARENT");
    const pid_t parent = named != nullptr ? static_cast<pid_t>(std::atol(named)) : ::getppid();
    return ::prctl(PR_SET_PDEATHSIG, signal) == 0 && ::getppid() == parent;
}

} // namespace stampora::powercut
