// The program with one fault put in, for the x11 and wine tests only (no
// release builds it): half a second after start the magnifier loads, hidden,
// with its elapsed time at the largest 32-bit value, so that its next tick
// overflows inside an event procedure.
#include <cstdint>
#include <limits>
#include <utility>

#include "magnifier/frmZoom.h"
#include "picker/frmMain.h"
#include "platform/forms/forms.h"

int main(int argc, char** argv) {
    forms::Application application(argc, argv);
    forms::Timer fault(forms::instance<frmMain>(), {.interval = 500, .enabled = true});
    bool done = false;
    fault.on_timer([&done] {
        if (std::exchange(done, true)) return;
        forms::instance<frmZoom>().ElapsedMs = std::numeric_limits<int32_t>::max();
    });
    return application.run<frmMain>();
}
