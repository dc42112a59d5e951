/*
 * Sends one i3-protocol request to sway over a fresh Unix socket and reads back one reply. Each
 * request is framed as the magic bytes, a 32-bit payload length and a 32-bit request type in host
 * byte order, then the payload. The reply's header has the same shape, and its length says how
 * many payload bytes follow.
 */
#include "platform/forms/qt/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace forms::sway {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// Six magic bytes plus the length and type words: 14 bytes.
constexpr std::size_t kHeader = sizeof kMagic + 2 * sizeof(uint32_t);

const char* socket_path() { return std::getenv("SWAYSOCK"); }

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        // A failed send, or one that sends nothing, ends the request; MSG_NOSIGNAL keeps a peer
        // that has closed the socket from raising SIGPIPE.
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        // Zero means sway closed the connection before the whole block came.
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
        // An unset or over-long path leaves the descriptor at -1, which ask takes as sway not
        // being reachable.
        if (!path || std::strlen(path) >= sizeof address.sun_path) return;
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path);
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

private:
    int m_fd = -1;
};

}  // namespace

bool running() { return socket_path() && *socket_path(); }

std::optional<QByteArray> ask(Request request, const QByteArray& payload) {
    const Connection connection;
    if (connection.fd() < 0) return std::nullopt;
    QByteArray message(kMagic, sizeof kMagic);
    const auto length = static_cast<uint32_t>(payload.size());
    const auto type = static_cast<uint32_t>(request);
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message.append(payload);
    if (!send_all(connection.fd(), message.constData(), static_cast<std::size_t>(message.size()))) return std::nullopt;
    char header[kHeader];
    if (!receive_all(connection.fd(), header, kHeader) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    uint32_t reply_length = 0;
    std::memcpy(&reply_length, header + sizeof kMagic, sizeof reply_length);
    // Sized from the header's length, so the buffer holds exactly the payload.
    QByteArray reply(static_cast<qsizetype>(reply_length), '\0');
    if (!receive_all(connection.fd(), reply.data(), reply_length)) return std::nullopt;
    return reply;
}

}  // namespace forms::sway
