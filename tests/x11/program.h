// The program under test as a child process, and what it leaves behind when
// it ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "waiting.h"

namespace x11test {

// The program under test, running as a child on the given display with the
// extra environment entries ("NAME=value"), which replace any of the same name.
// It is ended by pid (SIGTERM, then SIGKILL) when the object goes.
class Program {
public:
    // The command's first word is the program's absolute path; the others are its arguments.
    Program(const std::vector<std::string>& command, const std::string& display_name, const std::string& log_path,
            const std::vector<std::string>& extra_environment = {});
    Program(const std::string& path, const std::string& display_name, const std::string& log_path,
            const std::vector<std::string>& extra_environment = {})
        : Program(std::vector<std::string>{path}, display_name, log_path, extra_environment) {}
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    void stop();
    void send_signal(int signal);
    // Waits for the program to end by itself; its waitpid status, or nothing
    // if it still runs at the deadline.
    std::optional<int> wait_for_exit(Clock::duration deadline);

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;  // from waitpid, once it has ended
};

// What the program has written to its log so far; empty when there is no log.
std::string read_log(const std::string& log_path);

// The first AddressSanitizer, LeakSanitizer or UBSan report in a program's log,
// from its line on; empty when there is none (always, unless DEVIV_SANITIZE).
std::string sanitizer_report(const std::string& log_path);

// "exited with status N" or "killed by signal N", for failure messages.
std::string describe_status(int wait_status);

// Makes the test process the reaper of orphans of its children while in scope,
// so that whatever the program leaves running when it ends becomes ours to see.
class AdoptOrphans {
public:
    AdoptOrphans();
    ~AdoptOrphans();
    AdoptOrphans(const AdoptOrphans&) = delete;
    AdoptOrphans& operator=(const AdoptOrphans&) = delete;

private:
    int m_before = 0;
};

// The test process's child processes, living or not yet reaped: "pid name state" each.
std::vector<std::string> child_processes();

}  // namespace x11test
