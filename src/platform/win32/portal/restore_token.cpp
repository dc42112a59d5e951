#include "platform/win32/portal/restore_token.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace portal {
namespace {

// Portals hand out short printable tokens (a UUID from xdg-desktop-portal).
// Anything else in the file is damage, and asking again is the way out.
bool plausible(const std::string& token) {
    return !token.empty() && token.size() <= 256 && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
               c == '.';
    });
}

// Missing folders are made for the user alone, as the base directory rules ask.
bool make_folders(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT || folder == folder.parent_path()) return false;
    return make_folders(folder.parent_path()) && (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

bool write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR) return false;
        if (written > 0) done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::filesystem::path restore_token_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG path is to be ignored, as the base directory rules say.
    std::filesystem::path folder;
    if (state && *state == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home && *home ? home : "/") / ".local" / "state";
    }
    return folder / "deviv" / "screencast-token";
}

std::optional<std::string> read_restore_token() {
    // A regular file alone: not through a link, and never held up by a FIFO.
    const int fd = open(restore_token_path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::string token(257, '\0');  // one past the longest token: a longer file is damaged
    ssize_t got = -1;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) got = ::read(fd, token.data(), token.size());
    close(fd);
    if (got < 0) return std::nullopt;
    token.resize(static_cast<std::size_t>(got));
    if (!token.empty() && token.back() == '\n') token.pop_back();
    if (!plausible(token)) return std::nullopt;
    return token;
}

bool save_restore_token(const std::string& token) {
    if (!plausible(token)) return false;
    const std::filesystem::path path = restore_token_path();
    // The token lets this user's programs watch the screen without asking:
    // theirs alone, folder and file, from the moment they exist. A folder an
    // earlier deviv left open to others is closed too.
    if (!make_folders(path.parent_path()) || chmod(path.parent_path().c_str(), 0700) != 0) return false;
    std::filesystem::path partial = path;
    partial += ".partial-" + std::to_string(getpid());
    // Whatever lies at that name (a leftover, a planted link) goes: the file
    // written is a new one of ours.
    unlink(partial.c_str());
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = write_all(fd, token + '\n') && fsync(fd) == 0;
    if (close(fd) == 0 && written && rename(partial.c_str(), path.c_str()) == 0) return true;
    unlink(partial.c_str());
    return false;
}

void forget_restore_token() {
    std::error_code error;
    std::filesystem::remove(restore_token_path(), error);
}

}  // namespace portal
