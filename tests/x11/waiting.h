// Waiting on the X server and the program: they answer in their own time.
#pragma once

#include <chrono>
#include <functional>

namespace x11test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the program ticks every frame, but with both cores busy a
// compositing window manager took more than 5 s to map a window. Only a
// failing wait lasts this long.
inline constexpr auto kDeadline = 15s;

// Polls until the condition holds or the deadline passes; says whether it held.
bool wait_until(const std::function<bool()>& condition, Clock::duration deadline = kDeadline);

}  // namespace x11test
