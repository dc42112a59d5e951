// Waiting on the X server and the program: they answer in their own time.
#pragma once

#include <chrono>
#include <functional>

namespace x11test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the program ticks every 10 ms, but a loaded machine may be slow.
inline constexpr auto kDeadline = 5s;

// Polls until the condition holds or the deadline passes; says whether it held.
bool wait_until(const std::function<bool()>& condition, Clock::duration deadline = kDeadline);

}  // namespace x11test
