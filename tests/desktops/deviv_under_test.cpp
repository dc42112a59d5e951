// The desktops tests drive the deviv this build makes, inside the desktop's
// own session bus, with its artefacts beside that desktop's state.
#include "picker_fixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace x11test {
namespace {

std::string state_dir() {
    const char* state = std::getenv("DEVIV_X11_STATE");
    if (!state || !*state) throw std::runtime_error("DEVIV_X11_STATE is not set; run these tests through ctest");
    return state;
}

// The lines of desktop.sh's env file: the session bus and the private home.
std::vector<std::string> session_environment() {
    std::ifstream file(state_dir() + "/env");
    if (!file) throw std::runtime_error("no session environment in " + state_dir() + "/env");
    std::vector<std::string> entries;
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) entries.push_back(line);
    return entries;
}

}  // namespace

const ProgramUnderTest& program_under_test() {
    static const ProgramUnderTest deviv{{DEVIV_PROGRAM}, session_environment(), state_dir() + "/output", kDeadline};
    return deviv;
}

}  // namespace x11test
