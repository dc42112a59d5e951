// sway's IPC (the i3 protocol on $SWAYSOCK): requests on a connection each,
// since they are rare, and a connection of its own for sway's news.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>

namespace sway {

enum class Request : uint32_t { run_command = 0, subscribe = 2, get_tree = 4 };

// Whether the program runs on sway: it names its socket to its children.
bool running();

// The reply's payload (JSON), or nothing when sway cannot be reached.
std::optional<QByteArray> ask(Request request, const QByteArray& payload = {});

// sway's events of the kinds asked for, read as they come without waiting.
class Subscription {
public:
    // Nothing when sway cannot be reached or refuses; `kinds` a JSON array
    // of event names.
    static std::unique_ptr<Subscription> open(const QByteArray& kinds);
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    int fd() const { return m_fd; }
    // Takes what has come; whether an event was among it.
    bool take_events();
    // sway has ended the connection: nothing more comes.
    bool closed() const { return m_closed; }

private:
    explicit Subscription(int fd) : m_fd(fd) {}

    int m_fd;
    bool m_closed = false;
    QByteArray m_pending;  // the start of a message still coming
};

}  // namespace sway
