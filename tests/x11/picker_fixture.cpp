/*
 * Runs the program under test for each case and cleans up after it. SetUp connects a Desktop, runs
 * the suite's before_start, then starts the program and waits until its window is viewable.
 * TearDown saves a screenshot, and on failure the picker window too. It reports an unexpected end
 * of the program, asks the program to end, and checks the logs for sanitizer reports. It then
 * destroys the focus window and painted blocks, runs after_stop, and only then drops the desktop.
 * on_root turns unscaled client pixels into root device pixels.
 */
#include "picker_fixture.h"

#include <algorithm>
#include <filesystem>

#include "commands.h"
#include "waiting.h"

#include <signal.h>
#include <sys/wait.h>

namespace x11test {
namespace {

// Ending includes handing the clipboard to a manager, which Qt waits up to 5 s for.
constexpr auto kExitDeadline = 10s;

// A sanitized build (DEVIV_SANITIZE) of deviv reports into its log; any log of
// the test counts (ARTEFACTS then deviv.log, plain.deviv.log, ...).
void expect_no_sanitizer_report(const std::filesystem::path& artefacts) {
    // artefact("") ends in "Suite.Name.", so this matches both "Suite.Name.deviv.log" and
    // "Suite.Name.plain.deviv.log".
    const std::string prefix = artefacts.filename();
    for (const auto& entry : std::filesystem::directory_iterator(artefacts.parent_path())) {
        const std::string name = entry.path().filename();
        if (!name.starts_with(prefix) || !name.ends_with("deviv.log")) continue;
        const std::string report = sanitizer_report(entry.path());
        EXPECT_EQ(report, "") << "sanitizer report in " << entry.path().string();
    }
}

}  // namespace

std::unique_ptr<Desktop> PickerFixture::make_desktop() const {
    return std::make_unique<Desktop>(fixture_display_name());
}

void PickerFixture::SetUp() {
    // A failed step stops SetUp, but TearDown still runs and checks desktop_ and program_ before
    // using them.
    ASSERT_NO_THROW(desktop_ = make_desktop());
    ASSERT_NO_FATAL_FAILURE(before_start());
    ASSERT_NO_FATAL_FAILURE(start_program("deviv.log"));
}

void PickerFixture::start_program(const std::string& log_suffix) {
    XWindowAttributes attributes{};
    if (window_) {
        // Waits for the old window to be destroyed so the caption search below cannot find the
        // previous run's window.
        ASSERT_TRUE(wait_until([&] { return !XGetWindowAttributes(desktop_->display(), window_, &attributes); }))
            << "the window of the previous run stayed";
        window_ = 0;
    }
    const ProgramUnderTest& under_test = program_under_test();
    std::vector<std::string> environment = under_test.environment;
    const std::vector<std::string> suite_environment = program_environment();
    environment.insert(environment.end(), suite_environment.begin(), suite_environment.end());
    ASSERT_NO_THROW(program_ = std::make_unique<Program>(under_test.command, desktop_->name(), artefact(log_suffix),
                                                              environment));
    const bool shown = wait_until(
        [&] {
            // The window is searched for again on each poll; it counts only once it is mapped and
            // viewable.
            window_ = desktop_->find_client(kPickerCaption);
            return window_ && XGetWindowAttributes(desktop_->display(), window_, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        under_test.start_deadline);
    ASSERT_TRUE(shown) << "no viewable window captioned \"" << kPickerCaption << "\" within "
                       << std::chrono::duration_cast<std::chrono::seconds>(under_test.start_deadline).count()
                       << " s; see " << artefact(log_suffix);
}

void PickerFixture::save_picker_window() const {
    if (desktop_ && window_ && desktop_->map_state(window_) == IsViewable)
        run_command({"import", "-window", std::to_string(window_), artefact("picker.png")}, desktop_->name(), 10s);
}

void PickerFixture::TearDown() {
    if (desktop_) save_screenshot(desktop_->name(), artefact("png"));
    // What the program drew, beside what the screen shows: under a
    // compositor the two may differ.
    if (HasFailure()) save_picker_window();
    if (program_) {
        // wait_for_exit(0s) asks for the status without waiting, so the failure can say how the
        // program ended.
        if (!program_may_end_ && !program_->running()) {
            const std::optional<int> status = program_->wait_for_exit(0s);
            ADD_FAILURE() << "deviv ended during the test (" << (status ? describe_status(*status) : "how is unknown")
                          << "); see " << artefact("deviv.log");
        }
        // Time for a clean end: a sanitized build checks for leaks on its way out.
        program_->send_signal(SIGTERM);
        program_->wait_for_exit(kExitDeadline);
        program_.reset();
    }
    // Runs after the program has ended, so reports written on its way out are counted.
    expect_no_sanitizer_report(artefact(""));
    // The focus window and the blocks were made on *desktop_, so they go before the desktop does.
    focus_.reset();
    blocks_.reset();
    after_stop();
    desktop_.reset();
}

void PickerFixture::close_window() {
    // Set before asking, so TearDown does not report the end as unexpected.
    program_may_end_ = true;
    desktop_->ask_to_close(window_);
}

void PickerFixture::terminate() {
    program_may_end_ = true;
    program_->send_signal(SIGTERM);
}

void PickerFixture::expect_exit_with_status_zero() {
    // An empty result means the program was still running at the deadline.
    const std::optional<int> status = program_->wait_for_exit(kExitDeadline);
    ASSERT_TRUE(status) << "deviv still runs "
                        << std::chrono::duration_cast<std::chrono::seconds>(kExitDeadline).count()
                        << " s after it was asked to end";
    // The status is a raw wait status: it passes only for a normal exit with code 0.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "deviv " << describe_status(*status) << "; see " << artefact("deviv.log");
}

std::string PickerFixture::artefact(const std::string& suffix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string& directory = program_under_test().output_dir;
    std::filesystem::create_directories(directory);
    // A parameterised case's name holds slashes; its files lie beside the others.
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // "Prefix/Suite" and "Case/0" give "Prefix-Suite.Case-0.png" for suffix "png".
    std::replace(name.begin(), name.end(), '/', '-');
    return directory + "/" + name + "." + suffix;
}

Rect PickerFixture::on_root(const Rect& client_rect) const {
    const Point origin = client_origin();
    // Origin and size are both scaled: with scale_ 2 and origin (100, 50), {10, 90, 15, 15}
    // becomes {120, 230, 30, 30}.
    return {origin.x + client_rect.x * scale_, origin.y + client_rect.y * scale_, client_rect.width * scale_,
            client_rect.height * scale_};
}

Point PickerFixture::on_root(Point client_point) const {
    const Point origin = client_origin();
    return {origin.x + client_point.x * scale_, origin.y + client_point.y * scale_};
}

void PickerFixture::paint(const std::vector<ColourBlocks::Block>& blocks) {
    // The new blocks are built before the assignment destroys any earlier ones.
    ASSERT_NO_THROW(blocks_ = std::make_unique<ColourBlocks>(*desktop_, blocks));
}

}  // namespace x11test
