// What the running program holds: its X resources as the server counts them
// (the X-Resource extension, as xrestop reads it) and the drawing resources it
// reports itself between events.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "program.h"
#include "x_desktop.h"

namespace x11test {

// Resources by type name (WINDOW, PIXMAP, GC, ...) of the clients of the
// process; nothing when the server cannot say.
std::optional<std::map<std::string, long>> x_resources_of(const Desktop& desktop, pid_t pid);

struct DrawingResources {
    int contexts = -1, objects = -1;
};
// Asks the program (SIGUSR1) and reads its answer from its log; nothing when no
// answer came.
std::optional<DrawingResources> drawing_resources_of(Program& program, const std::string& log_path);

}  // namespace x11test
