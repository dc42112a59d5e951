// The portal's permission to cast, kept between starts so that its dialog is
// asked once: a token in the user's state folder ($XDG_STATE_HOME, by default
// ~/.local/state), under deviv/screencast-token.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace portal {

std::filesystem::path restore_token_path();

// Nothing when there is no token, or the file holds something no portal
// gave, or what lies there is no regular file.
std::optional<std::string> read_restore_token();

// Replaces the token whole, so a start that reads it never sees half of one.
// False when the folder or the file cannot be written.
bool save_restore_token(const std::string& token);

void forget_restore_token();

}  // namespace portal
