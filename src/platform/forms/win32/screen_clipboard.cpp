#include <cstring>
#include <string>

#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// The clipboard needs an owner window for SetClipboardData to succeed; a
// message-only window of the runtime's own serves, whichever forms are loaded.
HWND clipboard_owner() {
    static const HWND owner =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_handle(), nullptr);
    return owner;
}

// Another program may hold the clipboard open for a moment; it is asked a few
// times before the operation is given up.
bool open_clipboard() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (OpenClipboard(clipboard_owner())) return true;
        Sleep(2);
    }
    return false;
}

}  // namespace

const ScreenObject Screen;
const ClipboardObject Clipboard;

Twips ScreenObject::Width() const { return twips_from(GetSystemMetrics(SM_CXSCREEN)); }
Twips ScreenObject::Height() const { return twips_from(GetSystemMetrics(SM_CYSCREEN)); }

// When the clipboard stays held by another program, the copy is skipped and
// the clipboard keeps what it had: the text read back shows that.
void ClipboardObject::SetText(const std::string& text) const {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return;
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!open_clipboard()) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);  // otherwise the clipboard owns it
    CloseClipboard();
}

std::string ClipboardObject::GetText() const {
    if (!open_clipboard()) return {};
    std::string text;
    if (const HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (const auto* characters = static_cast<const char*>(GlobalLock(memory))) {
            text.assign(characters, strnlen(characters, GlobalSize(memory)));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace forms
