// The program asked to read the screen through a ScreenCast portal that
// answers as the real frontend seldom or never does (fake_portal.py, on the
// session bus each test process has of its own): every step's answer is
// heard whatever comes first, and a malformed answer is refused in words.
// The fake stops at the PipeWire connection, which it refuses: asking for it
// is the handshake gone through.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picker_fixture.h"

using namespace x11test;

namespace {

// The portal's answers may wait on a loaded machine: python starts slowly.
constexpr auto kPortalDeadline = 20s;

struct PortalCase {
    std::string name;
    std::vector<std::string> portal_options;  // fake_portal.py's
    std::string words;                        // of the one message deviv shows
    bool asks_for_pipewire;
};

// Named in test listings by its name alone.
void PrintTo(const PortalCase& c, std::ostream* out) { *out << c.name; }

constexpr char kNoPipeWire[] = "its screen cast portal gave no connection to PipeWire";
constexpr char kMalformed[] = "its screen cast portal answered in a form deviv does not know";

class Depth24FakePortal : public PickerFixture, public ::testing::WithParamInterface<PortalCase> {
protected:
    void before_start() override {
        std::filesystem::remove(calls_log());
        std::vector<std::string> command{"/usr/bin/python3", DEVIV_FAKE_PORTAL, calls_log()};
        command.insert(command.end(), GetParam().portal_options.begin(), GetParam().portal_options.end());
        ASSERT_NO_THROW(m_portal = std::make_unique<Program>(command, desktop_->name(), artefact("portal.log")));
        ASSERT_TRUE(wait_until([&] { return read_log(artefact("portal.log")).starts_with("ready\n"); },
                               kPortalDeadline))
            << "the fake portal did not start; see " << artefact("portal.log");
    }
    void after_stop() override { m_portal.reset(); }

    // A Wayland session's program, with a state folder of the test's own
    // (where a kept permission would be).
    std::vector<std::string> program_environment() const override {
        return {"XDG_SESSION_TYPE=wayland", "XDG_STATE_HOME=" + std::filesystem::absolute(artefact("state")).string()};
    }

    static std::string calls_log() { return artefact("portal-calls.log"); }

    // The lines deviv has written to standard error that begin "deviv: ".
    std::vector<std::string> messages() const {
        std::vector<std::string> said;
        std::istringstream log(read_log(artefact("deviv.log")));
        for (std::string line; std::getline(log, line);)
            if (line.starts_with("deviv: ")) said.push_back(line);
        return said;
    }

private:
    std::unique_ptr<Program> m_portal;
};

TEST_P(Depth24FakePortal, EveryAnswerIsHeardAndAMalformedOneRefusedInWords) {
    const PortalCase& c = GetParam();
    std::vector<std::string> said;
    wait_until([&] { return !(said = messages()).empty() || !program_->running(); }, kPortalDeadline);
    ASSERT_TRUE(program_->running()) << "deviv " << describe_status(*program_->wait_for_exit(0s)) << "; see "
                                     << artefact("deviv.log");
    ASSERT_FALSE(said.empty()) << "deviv said nothing; the portal was called for:\n" << read_log(calls_log());
    EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said.front().find(c.words), std::string::npos) << said.front();
    const bool asked = read_log(calls_log()).find("OpenPipeWireRemote\n") != std::string::npos;
    EXPECT_EQ(asked, c.asks_for_pipewire) << read_log(calls_log());
}

INSTANTIATE_TEST_SUITE_P(
    , Depth24FakePortal,
    ::testing::Values(PortalCase{"ReplyFirst", {}, kNoPipeWire, true},
                      PortalCase{"ResponseFirst", {"--response-first"}, kNoPipeWire, true},
                      PortalCase{"SessionHandleAsObjectPath", {"--session-handle", "o"}, kNoPipeWire, true},
                      PortalCase{"StreamsAsNumbers", {"--streams", "au"}, kMalformed, false},
                      PortalCase{"StreamsAsPairs", {"--streams", "a(uu)"}, kMalformed, false}),
    [](const ::testing::TestParamInfo<PortalCase>& info) { return info.param.name; });

}  // namespace
