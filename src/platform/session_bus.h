// Where a running picker answers on the session bus: `deviv --copy` asks it
// to copy (platform/win32/session/copy_service.h answers).
#pragma once

namespace session_bus {

inline constexpr char kName[] = "io.github.deviv.deviv";  // also the interface
inline constexpr char kPath[] = "/io/github/deviv/deviv";

}  // namespace session_bus
