// Other clients of the fixture's server, run to completion: what they print
// is what they saw, such as the clipboard as another client pastes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "waiting.h"

namespace x11test {

struct Output {
    int exit_status = -1;  // -1 when it did not end in time or could not start
    std::string out;
};
// Runs a command with DISPLAY set and collects its standard output.
Output run_command(const std::vector<std::string>& argv, const std::string& display_name,
                   Clock::duration deadline = 3s);

// What another client gets when it pastes the CLIPBOARD as text.
std::optional<std::string> read_clipboard(const std::string& display_name);

// The whole screen as a PNG, when ImageMagick's import is there; otherwise nothing.
void save_screenshot(const std::string& display_name, const std::string& path);

}  // namespace x11test
