// The program left running as a user leaves it: the magnifier shown, the
// pointer moving, Space pressed every second. What it holds after warming up
// and at the end is printed; drawing objects and X resources must not grow.
// DEVIV_SOAK_SECONDS sets the length (30 s by default; bench/soak.sh runs it
// for longer).

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "companion_checks.h"
#include "held_resources.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

struct Held {
    DrawingResources drawing;
    long resident_kb = -1;
    std::map<std::string, long> x_resources;
};

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::chrono::seconds soak_length() {
    const char* text = std::getenv("DEVIV_SOAK_SECONDS");
    return std::chrono::seconds(text ? std::max(10L, std::strtol(text, nullptr, 10)) : 30);
}

void print(const char* when, const Held& held) {
    std::printf("%-10s %d device contexts, %d drawing objects, resident %ld kB, X resources:", when,
                held.drawing.contexts, held.drawing.objects, held.resident_kb);
    for (const auto& [type, count] : held.x_resources) std::printf(" %s %ld", type.c_str(), count);
    std::printf("\n");
}

class Depth24Soak : public Companions {
protected:
    Held take_stock() {
        Held held;
        const auto drawing = drawing_resources_of(*program_, artefact("deviv.log"));
        EXPECT_TRUE(drawing) << "deviv did not report its drawing resources";
        if (drawing) held.drawing = *drawing;
        held.resident_kb = resident_kb(program_->pid());
        const auto x = x_resources_of(*desktop_, program_->pid());
        EXPECT_TRUE(x) << "the X server does not say what deviv holds";
        if (x) held.x_resources = *x;
        return held;
    }

    // Round a circle clear of both windows, a step every 10 ms, Space every second.
    void use_for(std::chrono::milliseconds length) {
        const auto end = Clock::now() + length;
        auto next_space = Clock::now() + 1s;
        for (int step = 0; Clock::now() < end; ++step) {
            const double angle = step * 0.05;
            desktop_->move_pointer({200 + static_cast<int>(std::lround(80 * std::cos(angle))),
                                    200 + static_cast<int>(std::lround(80 * std::sin(angle)))});
            if (Clock::now() >= next_space) {
                tap_key(*desktop_, XK_space);
                next_space += 1s;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
};

TEST_F(Depth24Soak, HoldsNoMoreAtTheEndThanAfterWarmingUp) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(soak_length());
    const auto warm_up = length / 6;

    use_for(warm_up);
    const Held warm = take_stock();
    use_for(length - warm_up);
    const Held end = take_stock();
    print("warmed up", warm);
    print("at the end", end);

    EXPECT_TRUE(program_->running()) << "deviv ended during the run";
    for (const Held* held : {&warm, &end}) {
        EXPECT_EQ(held->drawing.contexts, 0);
        EXPECT_EQ(held->drawing.objects, 0);
    }
    EXPECT_EQ(end.x_resources, warm.x_resources) << "X resources changed while in use";
    RecordProperty("resident_kb_warm", std::to_string(warm.resident_kb));
    RecordProperty("resident_kb_end", std::to_string(end.resident_kb));
}

}  // namespace
