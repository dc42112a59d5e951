/*
 * Polls every 10 ms; the check after the loop means even a zero deadline tests once.
 */
#include "waiting.h"

#include <thread>

namespace x11test {

bool wait_until(const std::function<bool()>& condition, Clock::duration deadline) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

}  // namespace x11test
