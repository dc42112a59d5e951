// An Xvfb of a test's own, beside the fixture's server: one the test may take
// away, or a second server to tell apart from the first.
#pragma once

#include <sys/types.h>

#include <string>

namespace x11test {

class OwnServer {
public:
    explicit OwnServer(const std::string& screen = "800x600x24");
    ~OwnServer() { kill_now(); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    const std::string& name() const { return m_name; }

    // Gone at once, as a crashed server is.
    void kill_now();

private:
    pid_t m_pid = -1;
    std::string m_name;
};

}  // namespace x11test
