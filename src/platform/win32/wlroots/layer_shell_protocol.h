// wayland-scanner's C header for layer-shell, which names an argument
// `namespace`: a keyword in C++.
#pragma once

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
