// sway's IPC (the i3 protocol on $SWAYSOCK): the few requests the forms
// layer makes of it, one connection each, since they are rare.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace forms::sway {

enum class Request : uint32_t { run_command = 0, get_tree = 4 };

// Whether the program runs on sway: it names its socket to its children.
bool running();

// The reply's payload (JSON), or nothing when sway cannot be reached.
std::optional<QByteArray> ask(Request request, const QByteArray& payload = {});

}  // namespace forms::sway
