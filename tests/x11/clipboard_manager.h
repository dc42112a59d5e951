// A minimal clipboard manager of the test's own: what a desktop's clipboard
// manager does when the owner of the CLIPBOARD is about to exit.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

// Owns CLIPBOARD_MANAGER on its own connection and thread. When a client asks
// it to convert that selection to SAVE_TARGETS, it fetches the CLIPBOARD's
// TARGETS and text from the current owner, takes the CLIPBOARD over and only
// then answers. From then on it serves the saved text (TARGETS, UTF8_STRING,
// STRING) to whoever pastes.
//
// It saves only when asked: it never watches the CLIPBOARD by itself, so any
// text it holds came through an owner's SAVE_TARGETS request.
class ClipboardManager {
public:
    explicit ClipboardManager(const std::string& display_name);
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // One SAVE_TARGETS request and what came of it.
    struct Save {
        ::Window requestor = 0;
        std::vector<std::string> targets;  // the owner's TARGETS, by name
        std::optional<std::string> text;   // as fetched from the owner
    };

    ::Window window() const { return m_window; }
    std::vector<Save> saves() const;
    // Every request and reply the manager saw or made, one a line.
    std::string log() const;

private:
    struct Reply {
        Atom type = 0;
        int format = 0;
        std::string bytes;        // format 8
        std::vector<Atom> atoms;  // format 32
    };

    void run();
    void handle(XEvent& event);
    void save(const XSelectionRequestEvent& request);
    void serve(const XSelectionRequestEvent& request);
    void answer(const XSelectionRequestEvent& request, Atom property);
    std::optional<Reply> convert(Atom selection, Atom target);
    bool wait_for(XEvent& event, Bool (*predicate)(::Display*, XEvent*, XPointer), XPointer arg);
    Time server_time();
    std::string name_of(Atom atom);
    void note(const std::string& line);

    ::Display* m_display = nullptr;
    ::Window m_window = 0;
    Atom m_clipboard = 0, m_manager = 0, m_save_targets = 0, m_targets = 0, m_utf8 = 0, m_null = 0,
         m_incr = 0, m_transfer = 0, m_stamp = 0;

    // Touched by the manager's thread only, once it runs.
    std::optional<std::string> m_held;
    bool m_owns_clipboard = false;

    mutable std::mutex m_mutex;  // guards what the test reads
    std::vector<Save> m_saves;
    std::vector<std::string> m_log;

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace x11test
