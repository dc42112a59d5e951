/*
 * Starts the program under test with posix_spawn, its input from /dev/null and its output and
 * errors both into a log file, and keeps its waitpid status once it has ended. running() checks
 * the child with a non-blocking waitpid and records the status; stop, send_signal and
 * wait_for_exit all consult it first, so nothing is sent to the pid once a status is recorded. The
 * free functions read the log, pick out the first sanitizer report, word a wait status, and list
 * the test process's children through /proc, where AdoptOrphans makes orphaned descendants show
 * up.
 */
#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "spawning.h"

namespace x11test {

Program::Program(const std::vector<std::string>& command, const std::string& display_name,
                 const std::string& log_path, const std::vector<std::string>& extra_environment) {
    // Without this, args[0] below would index an empty vector.
    if (command.empty()) throw std::invalid_argument("no program to start");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so the open of the log onto stdout comes first and stderr then
    // becomes a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = command;
    std::vector<std::string> env = child_environment(display_name);
    // An extra entry replaces the inherited one: the first of a name is the one read.
    std::erase_if(env, [&](const std::string& entry) {
        const auto equals = entry.find('=');
        // An entry without '=' names nothing and is kept.
        if (equals == std::string::npos) return false;
        // The name keeps its '=', so the match is exact: for the inherited "QT_SCALE_FACTOR=1" the
        // name is "QT_SCALE_FACTOR=", which the extra "QT_SCALE_FACTOR=2" starts with, so the
        // inherited entry goes; an inherited "QT=1" gives "QT=", which that extra does not start
        // with, so it stays.
        const std::string_view name = std::string_view(entry).substr(0, equals + 1);
        return std::any_of(extra_environment.begin(), extra_environment.end(),
                           [&](const std::string& extra) { return extra.starts_with(name); });
    });
    env.insert(env.end(), extra_environment.begin(), extra_environment.end());
    std::vector<char*> argv = c_strings(args), envp = c_strings(env);
    // posix_spawn, not posix_spawnp, so args[0] is used as a path without a PATH search; it
    // returns the error number instead of setting errno.
    const int error = posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
}

Program::~Program() { stop(); }

bool Program::running() {
    // Once reaped, the pid may belong to another process, so it is not waited on again.
    if (m_status) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        return false;
    }
    return true;
}

void Program::stop() {
    // A program that already ended keeps the status running() recorded.
    if (running()) m_status = end_child(m_pid, 3s);
}

void Program::send_signal(int signal) {
    if (running()) kill(m_pid, signal);
}

std::optional<int> Program::wait_for_exit(Clock::duration deadline) {
    // The result of wait_until is not needed: m_status stays empty if the program still runs at
    // the deadline, and that is what the caller gets.
    wait_until([&] { return !running(); }, deadline);
    return m_status;
}

std::string read_log(const std::string& log_path) {
    std::ifstream file(log_path);
    // A missing file leaves the stream failed, so the range is empty and so is the result.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string sanitizer_report(const std::string& log_path) {
    const std::string log = read_log(log_path);
    // Markers are tried in this order, not by position in the log: an AddressSanitizer report is
    // returned even when a UBSan "runtime error:" comes earlier.
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        const auto at = log.find(marker);
        if (at == std::string::npos) continue;
        const auto line = log.rfind('\n', at);
        // From the start of the marker's line, at most 20000 characters.
        return log.substr(line == std::string::npos ? 0 : line + 1, 20000);
    }
    return {};
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

AdoptOrphans::AdoptOrphans() {
    // The setting before is kept for the destructor to put back.
    prctl(PR_GET_CHILD_SUBREAPER, &m_before);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw std::runtime_error("cannot become a child subreaper");
}

AdoptOrphans::~AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, m_before); }

std::vector<std::string> child_processes() {
    std::vector<std::string> children;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    // With the error_code overload, a /proc that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename();
        // Only all-digit names are processes; entries such as "self" are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;  // gone meanwhile
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // Fields are read after the last ')', so a name with parentheses cannot shift them: "42
        // (a) b) S 7 ..." leaves " S 7 ...", giving state S and ppid 7.
        std::istringstream rest(stat.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid != self) continue;
        std::string child = pid;
        // For that example the entry is "42 a) b S".
        child.append(" ").append(stat, open + 1, close - open - 1).append(" ").append(state);
        children.push_back(std::move(child));
    }
    return children;
}

}  // namespace x11test
