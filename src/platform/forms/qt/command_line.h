// What the command line settles before any window: --help, --version, the X
// server that Qt's -display names, and arguments that nobody takes.
#pragma once

#include <optional>

namespace forms {

// Before Qt sees the arguments: the exit status when the program has already
// answered (--help, --version) or cannot reach its X server.
std::optional<int> answer_before_start(int argc, char** argv);

// After Qt has taken its own options: anything left is not ours either.
std::optional<int> refuse_leftovers(int argc, char** argv);

}  // namespace forms
