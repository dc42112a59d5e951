// The kde tests drive the deviv this build makes.
#include "picker_fixture.h"

namespace x11test {

const ProgramUnderTest& program_under_test() {
    // The deadline covers the window only; the screen cast comes after it.
    static const ProgramUnderTest deviv{{DEVIV_PROGRAM}, {}, "kde-output", 10s};
    return deviv;
}

}  // namespace x11test
