/*
 * Opens libpipewire once with dlopen, binds every listed function by dlsym into a static table and
 * initialises the library. The function-local static makes the first caller do this and gives
 * every later caller the same answer, a null one included.
 */
#include "platform/win32/portal/pipewire_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace portal {

const PipeWireLibrary* PipeWireLibrary::get() {
    static const PipeWireLibrary* const library = []() -> const PipeWireLibrary* {
        // Never closed: its threads and the buffers mapped through it live on.
        void* handle = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static PipeWireLibrary functions;
        bool found = true;
        // One missing symbol leaves `found` false, so a partly filled table is never returned.
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            found = found && function;
        };
#define DEVIV_PIPEWIRE_BIND(name) bind(functions.name, #name);
        DEVIV_PIPEWIRE_FUNCTIONS(DEVIV_PIPEWIRE_BIND)
#undef DEVIV_PIPEWIRE_BIND
        if (!found) return nullptr;
        functions.pw_init(nullptr, nullptr);
        return &functions;
    }();
    return library;
}

}  // namespace portal
