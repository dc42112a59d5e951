// The x11 tests drive the deviv this build makes.
#include "picker_fixture.h"

namespace x11test {

const ProgramUnderTest& program_under_test() {
    static const ProgramUnderTest deviv{{DEVIV_PROGRAM}, {}, "x11-output", kDeadline};
    return deviv;
}

}  // namespace x11test
