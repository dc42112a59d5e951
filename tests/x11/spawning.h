// Starting and ending children on the fixture's display: shared by the
// program under test and the helper commands.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "waiting.h"

namespace x11test {

// The current environment with DISPLAY pointing at our server, and without
// anything that would send Qt elsewhere than X or scale it.
std::vector<std::string> child_environment(const std::string& display_name);

// For posix_spawn: pointers into strings, null-terminated.
std::vector<char*> c_strings(std::vector<std::string>& strings);

// Ends a child by pid: a polite request first, then no choice.
int end_child(pid_t pid, Clock::duration grace);

}  // namespace x11test
