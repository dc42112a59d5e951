// The wine tests drive the Windows build of deviv, run by Wine in the prefix
// that wineprefix.sh keeps ready (its wineserver already running).
#include "picker_fixture.h"

namespace x11test {

const ProgramUnderTest& program_under_test() {
    // The first program after a while without one also starts the prefix's
    // desktop process, which takes seconds on a loaded machine.
    static const ProgramUnderTest windows_build{
        {DEVIV_WINE, DEVIV_WINDOWS_EXE}, {"WINEPREFIX=" DEVIV_WINE_PREFIX, "WINEDEBUG=-all"}, "wine-output", 60s};
    return windows_build;
}

}  // namespace x11test
