// The program with one fault put in, for the x11 tests only (no release builds
// it): half a second after start the magnifier loads, hidden, with its elapsed
// time at the largest 32-bit value, so that its next tick overflows inside an
// event procedure.
#include <QTimer>
#include <cstdint>
#include <limits>

#include "magnifier/frmZoom.h"
#include "picker/frmMain.h"
#include "platform/forms/forms.h"

int main(int argc, char** argv) {
    forms::Application application(argc, argv);
    QTimer::singleShot(500, [] { forms::instance<frmZoom>().ElapsedMs = std::numeric_limits<int32_t>::max(); });
    return application.run<frmMain>();
}
