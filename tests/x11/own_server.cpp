/*
 * Starts a private Xvfb and learns its display name before the constructor returns. The child's
 * standard streams go to /dev/null, and a pipe's write end becomes descriptor 3 for -displayfd.
 * The constructor reads the announced number from the pipe and forms the name ":N". kill_now and
 * the destructor end the server with SIGKILL and reap it.
 */
#include "own_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "spawning.h"

extern char** environ;

namespace x11test {

OwnServer::OwnServer(const std::string& screen) {
    int announce[2];
    if (pipe(announce) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, announce[1], 3);
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv = c_strings(args);
    const int error = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so a server that exits without announcing gives end of file
    // rather than a ten-second wait.
    close(announce[1]);
    if (error != 0) {
        close(announce[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    // The display number, once the server takes clients.
    std::string number;
    // Each byte waits up to 10 s; a timeout, end of file, a failed read or the newline ends the
    // loop.
    pollfd ready{announce[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) == 1 && read(announce[0], &c, 1) == 1 && c != '\n') number += c;
    close(announce[0]);
    if (number.empty()) {
        // The server was started, so it must be killed and reaped before throwing.
        kill_now();
        throw std::runtime_error("Xvfb did not announce its display");
    }
    m_name = ":" + number;
}

void OwnServer::kill_now() {
    // After a kill m_pid is -1, so the destructor's call does nothing.
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace x11test
