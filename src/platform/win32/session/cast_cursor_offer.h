// Whether the desktop's running ScreenCast portal can tell where the pointer
// is (cursor metadata): asked once, before the session chooses its screen.
#pragma once

namespace session {

// False when no portal runs (none is started for the asking: on a wlroots
// desktop that would be a wait for nothing), when it does not answer within
// a moment, or when it offers no cursor metadata.
bool cast_tells_pointer();

}  // namespace session
