/*
 * Runs another client against a display with a deadline and keeps its standard output;
 * read_clipboard and save_screenshot build on it. The child's output goes to a pipe the parent
 * polls until end of file, and only then is the child reaped. A child that keeps its output open
 * or does not exit in time is ended, leaving exit_status at -1.
 */
#include "commands.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "spawning.h"

namespace x11test {

Output run_command(const std::vector<std::string>& command, const std::string& display_name,
                   Clock::duration deadline) {
    Output output;
    int pipe_ends[2];
    // Close-on-exec keeps both ends out of the child; its dup2'd standard output is the only copy
    // it holds.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = command;
    std::vector<std::string> env = child_environment(display_name);
    std::vector<char*> argv = c_strings(args), envp = c_strings(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or the read below would never see end of file.
    close(pipe_ends[1]);
    if (error != 0) {
        close(pipe_ends[0]);
        return output;
    }
    const auto end = Clock::now() + deadline;
    bool finished = false;
    while (Clock::now() < end) {
        pollfd readable{pipe_ends[0], POLLIN, 0};
        // Polling in 10 ms slices rechecks the deadline even when the command prints nothing.
        if (poll(&readable, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        // A read error is taken as end of file too.
        if (got <= 0) {
            finished = true;  // end of file: the command closed its output
            break;
        }
        output.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    bool exited = false;
    // Reaping is tried only after end of file; a command still writing at the deadline goes
    // straight to being ended.
    while (finished && Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (!exited) {
        end_child(pid, 0s);
        return output;  // exit_status stays -1: it hung
    }
    // Death by a signal also reports -1.
    output.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::optional<std::string> read_clipboard(const std::string& display_name) {
    const Output result = run_command({"xclip", "-o", "-selection", "clipboard"}, display_name);
    // Any status but 0, including -1 for a hang or failed start, reads as no clipboard.
    if (result.exit_status != 0) return std::nullopt;
    return result.out;
}

void save_screenshot(const std::string& display_name, const std::string& path) {
    // Screenshots get a longer deadline; the output and status are ignored.
    run_command({"import", "-window", "root", path}, display_name, 10s);
}

}  // namespace x11test
