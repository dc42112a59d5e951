#include "platform/win32/portal/restore_token.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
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
    std::ifstream file(restore_token_path(), std::ios::binary);
    if (!file) return std::nullopt;
    std::string token(257, '\0');  // one past the longest token: a longer file is damaged
    file.read(token.data(), static_cast<std::streamsize>(token.size()));
    token.resize(static_cast<std::size_t>(file.gcount()));
    if (!token.empty() && token.back() == '\n') token.pop_back();
    if (!plausible(token)) return std::nullopt;
    return token;
}

bool save_restore_token(const std::string& token) {
    if (!plausible(token)) return false;
    const std::filesystem::path path = restore_token_path();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    std::filesystem::path partial = path;
    partial += ".partial-" + std::to_string(getpid());
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << token << '\n';
        if (!file.flush()) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    // The token lets this user's programs watch the screen without asking: theirs alone.
    std::filesystem::permissions(partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 error);
    std::filesystem::rename(partial, path, error);
    if (!error) return true;
    std::filesystem::remove(partial, error);
    return false;
}

void forget_restore_token() {
    std::error_code error;
    std::filesystem::remove(restore_token_path(), error);
}

}  // namespace portal
