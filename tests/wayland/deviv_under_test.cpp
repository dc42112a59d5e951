// The wayland tests drive the deviv this build makes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "picker_fixture.h"

namespace x11test {

const ProgramUnderTest& program_under_test() {
    // The same cases run on several desktops: each keeps its files apart.
    const char* state = std::getenv("DEVIV_WAYLAND_STATE");
    const std::string desktop = state ? std::filesystem::path(state).filename().string() : "none";
    // The deadline covers the window only; the screen cast comes after it.
    static const ProgramUnderTest deviv{{DEVIV_PROGRAM}, {}, "wayland-output/" + desktop, 10s};
    return deviv;
}

}  // namespace x11test
