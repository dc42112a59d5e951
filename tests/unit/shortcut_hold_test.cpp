// When the desktop's shortcut counts as held: each case a session's signals
// in order, and after each what a tick would see then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/portal/shortcut_hold.h"

using portal::ShortcutHold;
using namespace std::chrono_literals;

namespace {

enum class Signal { Activated, Deactivated, Ended, Nothing };

struct Step {
    Signal signal;
    ShortcutHold::Clock::duration at;  // since the session began
    bool pressed;                      // a tick then takes a press
    bool held;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

constexpr auto kLongest = ShortcutHold::kLongestHold;

TEST(ShortcutHold, TicksSeeWhatTheSignalsSay) {
    const Case cases[] = {
        // KDE's shortcut invoked through D-Bus: one copy, and no hold that
        // would copy at every tick for ever.
        {"ActivatedAloneIsOnePressAndNeverHeld",
         {{Signal::Activated, 0s, true, false},
          {Signal::Nothing, 10ms, false, false},
          {Signal::Activated, 1s, true, false},
          {Signal::Nothing, 2s, false, false}}},
        // The first press's release shows the session tells releases.
        {"HeldFromTheSecondPressOnceAReleaseWasSeen",
         {{Signal::Activated, 0s, true, false},
          {Signal::Deactivated, 100ms, false, false},
          {Signal::Activated, 1s, true, true},
          {Signal::Nothing, 3s, false, true},
          {Signal::Deactivated, 4s, false, false},
          {Signal::Nothing, 5s, false, false}}},
        {"ALostReleaseEndsTheHoldAfterTheLongestHold",
         {{Signal::Deactivated, 0s, false, false},
          {Signal::Activated, 1s, true, true},
          {Signal::Nothing, 1s + kLongest - 1ms, false, true},
          {Signal::Nothing, 1s + kLongest, false, false}}},
        // A press again (a key's repeat, or a new press after a lost release)
        // holds anew from then.
        {"APressDuringAHoldRenewsIt",
         {{Signal::Deactivated, 0s, false, false},
          {Signal::Activated, 1s, true, true},
          {Signal::Activated, 1s + kLongest - 1s, true, true},
          {Signal::Nothing, 1s + kLongest + 1s, false, true},
          {Signal::Nothing, 1s + 2 * kLongest - 1s, false, false}}},
        {"TakenBackByTheDesktopItIsHeldNoMore",
         {{Signal::Deactivated, 0s, false, false},
          {Signal::Activated, 1s, true, true},
          {Signal::Ended, 2s, false, false}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutHold hold;
        const ShortcutHold::Clock::time_point begun{};
        for (const Step& step : c.steps) {
            const auto now = begun + step.at;
            switch (step.signal) {
                case Signal::Activated: hold.activated(now); break;
                case Signal::Deactivated: hold.deactivated(); break;
                case Signal::Ended: hold.ended(); break;
                case Signal::Nothing: break;
            }
            SCOPED_TRACE(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count()) +
                         " ms");
            EXPECT_EQ(hold.take_press(), step.pressed);
            EXPECT_EQ(hold.held(now), step.held);
        }
    }
}

}  // namespace
