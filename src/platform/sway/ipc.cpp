/*
 * Talks to sway over its Unix socket in i3 IPC messages: the magic, a 32-bit payload length and a
 * 32-bit type in the machine's byte order, then the payload. ask opens a connection, sends one
 * request, reads one reply and closes it. Subscription::open keeps its connection instead,
 * switched to non-blocking, and take_events buffers what has arrived and takes off whole messages.
 */
#include "platform/sway/ipc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sway {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 14 bytes: six of magic, four of length, four of type.
constexpr std::size_t kHeader = sizeof kMagic + 2 * sizeof(uint32_t);

const char* socket_path() { return std::getenv("SWAYSOCK"); }

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a socket sway has closed return an error instead of
        // raising SIGPIPE.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int fd, char* data, std::size_t size) {
    while (size > 0) {
        // A return of 0 means sway closed the connection before the rest came, which counts as
        // failure.
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

class Connection {
public:
    Connection() {
        const char* path = socket_path();
        sockaddr_un address{};
        // The path must leave room in sun_path for its terminating null; without SWAYSOCK, or with
        // one too long, the descriptor stays -1.
        if (!path || std::strlen(path) >= sizeof address.sun_path) return;
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path);
        // SOCK_CLOEXEC keeps the socket out of programs this process starts.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd() const { return m_fd; }
    // Hands the descriptor on, so the destructor no longer closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

bool send_request(int fd, Request request, const QByteArray& payload) {
    QByteArray message(kMagic, sizeof kMagic);
    const auto length = static_cast<uint32_t>(payload.size());
    const auto type = static_cast<uint32_t>(request);
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message.append(payload);
    return send_all(fd, message.constData(), static_cast<std::size_t>(message.size()));
}

std::optional<QByteArray> receive_reply(int fd) {
    char header[kHeader];
    // The reply's type is not read; a header with other magic gives no reply.
    if (!receive_all(fd, header, kHeader) || std::memcmp(header, kMagic, sizeof kMagic) != 0) return std::nullopt;
    uint32_t reply_length = 0;
    std::memcpy(&reply_length, header + sizeof kMagic, sizeof reply_length);
    QByteArray reply(static_cast<qsizetype>(reply_length), '\0');
    if (!receive_all(fd, reply.data(), reply_length)) return std::nullopt;
    return reply;
}

}  // namespace

bool running() { return socket_path() && *socket_path(); }

std::optional<QByteArray> ask(Request request, const QByteArray& payload) {
    const Connection connection;
    if (connection.fd() < 0 || !send_request(connection.fd(), request, payload)) return std::nullopt;
    return receive_reply(connection.fd());
}

std::unique_ptr<Subscription> Subscription::open(const QByteArray& kinds) {
    Connection connection;
    if (connection.fd() < 0 || !send_request(connection.fd(), Request::subscribe, kinds)) return nullptr;
    const std::optional<QByteArray> reply = receive_reply(connection.fd());
    // Any reply without "true" in it counts as refused.
    if (!reply || !reply->contains("true")) return nullptr;
    const int fd = connection.release();
    // Non-blocking, so take_events returns as soon as nothing more is waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<Subscription>(new Subscription(fd));
}

Subscription::~Subscription() { ::close(m_fd); }

bool Subscription::take_events() {
    if (m_closed) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            m_pending.append(buffer, got);
            continue;
        }
        // EAGAIN means all that had come is read; 0 bytes or any other error ends the connection,
        // and later calls return false at once.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        m_closed = true;
        break;
    }
    bool event = false;
    while (static_cast<std::size_t>(m_pending.size()) >= kHeader) {
        uint32_t length = 0, type = 0;
        std::memcpy(&length, m_pending.constData() + sizeof kMagic, sizeof length);
        std::memcpy(&type, m_pending.constData() + sizeof kMagic + sizeof length, sizeof type);
        // A message whose payload has not all arrived stays buffered: a header giving 100 bytes
        // needs 114 in m_pending.
        if (static_cast<std::size_t>(m_pending.size()) < kHeader + length) break;
        event = event || (type & 0x80000000U) != 0;  // events have the high bit, replies not
        m_pending.remove(0, static_cast<qsizetype>(kHeader) + static_cast<qsizetype>(length));
    }
    return event;
}

}  // namespace sway
