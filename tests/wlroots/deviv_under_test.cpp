// The wlroots tests drive the deviv this build makes.
#include "picker_fixture.h"

namespace x11test {

const ProgramUnderTest& program_under_test() {
    // The deadline covers the window only; the pick's first picture comes after it.
    static const ProgramUnderTest deviv{{DEVIV_PROGRAM}, {}, "wlroots-output", 10s};
    return deviv;
}

}  // namespace x11test
