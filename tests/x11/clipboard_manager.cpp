#include "clipboard_manager.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An owner that never answers must not hang the manager, nor the test.
constexpr auto kAnswerDeadline = 3s;

// Requestors may be gone by the time we answer them.
int ignore_error(::Display*, XErrorEvent*) { return 0; }

// Match key for XCheckIfEvent: event type and window must agree, and atom is compared against a
// field that depends on the type.
struct Wanted {
    ::Window window;
    int type;
    Atom atom;  // the property of a PropertyNotify, the selection of a SelectionNotify
};

// Event types other than PropertyNotify and SelectionNotify match on type and window alone.
Bool is_wanted(::Display*, XEvent* event, XPointer arg) {
    const auto* wanted = reinterpret_cast<const Wanted*>(arg);
    if (event->type != wanted->type || event->xany.window != wanted->window) return False;
    if (event->type == PropertyNotify) return event->xproperty.atom == wanted->atom;
    if (event->type == SelectionNotify) return event->xselection.selection == wanted->atom;
    return True;
}

std::string hex_id(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Set once at static initialisation; every instance's log timestamps count seconds from this
// point.
const auto g_start = Clock::now();

}  // namespace

ClipboardManager::ClipboardManager(const std::string& display_name) {
    // The handler is process-wide and goes in before the display opens, so it silences X errors on
    // every Xlib connection in the process, not only this one.
    XSetErrorHandler(ignore_error);
    m_display = XOpenDisplay(display_name.c_str());
    if (!m_display) throw std::runtime_error("the clipboard manager cannot open X display " + display_name);

    const char* names[] = {"CLIPBOARD", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS", "UTF8_STRING",
                           "NULL",      "INCR",              "DEVIV_X11_TEST_TRANSFER", "DEVIV_X11_TEST_STAMP"};
    Atom atoms[std::size(names)];
    // One round trip for all nine atoms; the order of names must stay in step with the indices
    // read below.
    XInternAtoms(m_display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    m_clipboard = atoms[0];
    m_manager = atoms[1];
    m_save_targets = atoms[2];
    m_targets = atoms[3];
    m_utf8 = atoms[4];
    m_null = atoms[5];
    m_incr = atoms[6];
    m_transfer = atoms[7];
    m_stamp = atoms[8];

    const ::Window root = DefaultRootWindow(m_display);
    // Placed off-screen at -10,-10 and never mapped by this code; it serves only as selection
    // owner and as the target of conversions and timestamp probes.
    m_window = XCreateSimpleWindow(m_display, root, -10, -10, 1, 1, 0, 0, 0);
    // PropertyChangeMask: timestamps come from changes of our own property.
    XSelectInput(m_display, m_window, PropertyChangeMask);

    // Selections are taken at a real server time rather than CurrentTime, and the MANAGER message
    // below carries the same timestamp.
    const Time now = server_time();
    XSetSelectionOwner(m_display, m_manager, m_window, now);
    // A different owner means another manager kept the selection; closing the display also frees
    // the window created above.
    if (XGetSelectionOwner(m_display, m_manager) != m_window) {
        XCloseDisplay(m_display);
        throw std::runtime_error("another client owns CLIPBOARD_MANAGER");
    }
    // Manager selections are announced on the root, for clients waiting for one.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    // MANAGER data: l[0] the acquisition time, l[1] the selection, l[2] the owning window.
    announce.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = static_cast<long>(now);
    announce.xclient.data.l[1] = static_cast<long>(m_manager);
    announce.xclient.data.l[2] = static_cast<long>(m_window);
    XSendEvent(m_display, root, False, StructureNotifyMask, &announce);
    XSync(m_display, False);
    note("owns CLIPBOARD_MANAGER with window " + hex_id(m_window));

    // Started last, once every atom and the window exist, because run drives m_display from then
    // on.
    m_thread = std::thread([this] { run(); });
}

ClipboardManager::~ClipboardManager() {
    // run and wait_for both check m_stop, so the join waits at most about one poll interval, 10 to
    // 20 ms, rather than a full answer deadline.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    // Destroying the owner window gives up both selections, and only if they
    // are still ours; XSync so that the next test finds them free.
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

std::vector<ClipboardManager::Save> ClipboardManager::saves() const {
    std::lock_guard lock(m_mutex);
    // A copy taken under the lock, so the caller can read it while the worker keeps appending.
    return m_saves;
}

std::string ClipboardManager::log() const {
    std::lock_guard lock(m_mutex);
    std::string text;
    for (const std::string& line : m_log) text += "  " + line + "\n";
    return text;
}

void ClipboardManager::note(const std::string& line) {
    // Called from both the worker and the constructor's thread; only the push into m_log needs the
    // lock.
    const double seconds = std::chrono::duration<double>(Clock::now() - g_start).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%.3f] ", seconds);
    std::lock_guard lock(m_mutex);
    m_log.push_back(stamp + line);
}

std::string ClipboardManager::name_of(Atom atom) {
    // None never reaches the server; a name the server cannot give falls back to the hex id.
    if (atom == None) return "None";
    char* name = XGetAtomName(m_display, atom);
    if (!name) return hex_id(atom);
    std::string text(name);
    XFree(name);
    return text;
}

void ClipboardManager::run() {
    const int fd = ConnectionNumber(m_display);
    while (!m_stop) {
        // Queued events are drained first, since poll sees only the socket and not Xlib's buffer;
        // the 20 ms poll bounds how long m_stop goes unnoticed.
        while (!m_stop && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        pollfd readable{fd, POLLIN, 0};
        poll(&readable, 1, 20);
    }
}

void ClipboardManager::handle(XEvent& event) {
    if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        note("SelectionRequest " + name_of(request.selection) + " " + name_of(request.target) + " from " +
             hex_id(request.requestor) + " into " + name_of(request.property));
        // SAVE_TARGETS or TARGETS on CLIPBOARD_MANAGER, any request on CLIPBOARD, and a refusal
        // for everything else.
        if (request.selection == m_manager && request.target == m_save_targets) {
            save(request);
        } else if (request.selection == m_manager && request.target == m_targets) {
            const Atom targets[] = {m_targets, m_save_targets};
            // A request without a property gets its reply in a property named after the target.
            const Atom property = request.property != None ? request.property : request.target;
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
            answer(request, property);
        } else if (request.selection == m_clipboard) {
            serve(request);
        } else {
            answer(request, None);
        }
    } else if (event.type == SelectionClear) {
        note("SelectionClear " + name_of(event.xselectionclear.selection));
        // Another client took CLIPBOARD; serve refuses from now on, though m_held keeps the old
        // text.
        if (event.xselectionclear.selection == m_clipboard) m_owns_clipboard = false;
    }
}

// Asked to save the CLIPBOARD before its owner goes: fetch everything first,
// take the CLIPBOARD over, and answer last, since the owner exits on the answer.
void ClipboardManager::save(const XSelectionRequestEvent& request) {
    Save record;
    record.requestor = request.requestor;

    // The requestor may name the targets to save in the property; without it, all of them.
    std::vector<Atom> targets;
    if (request.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, request.requestor, request.property, 0, 1024, False, XA_ATOM, &type,
                               &format, &count, &remaining, &data) == Success &&
            type == XA_ATOM && format == 32 && data) {
            // Xlib hands format-32 data to clients as an array of unsigned long whatever the
            // platform's long size, hence this cast rather than a 32-bit one.
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            targets.assign(atoms, atoms + count);
            note("the requestor names " + std::to_string(count) + " targets");
        }
        if (data) XFree(data);
    }
    // With no usable list from the requestor, the owner's own TARGETS reply supplies it; if that
    // fails too, nothing is saved.
    if (targets.empty()) {
        if (const std::optional<Reply> reply = convert(m_clipboard, m_targets);
            reply && reply->type == XA_ATOM && reply->format == 32)
            targets = reply->atoms;
    }
    for (Atom target : targets) record.targets.push_back(name_of(target));

    const auto offered = [&](Atom target) { return std::find(targets.begin(), targets.end(), target) != targets.end(); };
    // UTF8_STRING wins over STRING: targets {TARGETS, STRING} pick STRING, and {TARGETS,
    // UTF8_STRING, STRING} pick UTF8_STRING.
    const Atom text_target = offered(m_utf8) ? m_utf8 : offered(XA_STRING) ? XA_STRING : None;
    if (text_target != None) {
        // Only a direct 8-bit reply is kept; an INCR reply leaves record.text empty, so nothing is
        // taken over.
        if (const std::optional<Reply> reply = convert(m_clipboard, text_target);
            reply && reply->format == 8 && reply->type != m_incr)
            record.text = reply->bytes;
    }
    bool saved = false;
    if (record.text) {
        m_held = record.text;
        // A fresh server timestamp, then a read-back, because the set can lose to a newer owner
        // without reporting it.
        XSetSelectionOwner(m_display, m_clipboard, m_window, server_time());
        m_owns_clipboard = XGetSelectionOwner(m_display, m_clipboard) == m_window;
        saved = m_owns_clipboard;
        note(saved ? "took the CLIPBOARD over" : "could not take the CLIPBOARD");
    }

    // Success of a side-effect target: a zero-length property of type NULL.
    const Atom property = request.property != None ? request.property : request.target;
    if (saved) {
        const unsigned char nothing = 0;
        // Zero length with format 32 and type NULL.
        XChangeProperty(m_display, request.requestor, property, m_null, 32, PropModeReplace, &nothing, 0);
    }
    {
        // Recorded before the answer: the owner may be gone the moment it has it.
        std::lock_guard lock(m_mutex);
        // Failed attempts are recorded too, with whatever targets were seen, so tests can tell a
        // refused save from no request at all.
        m_saves.push_back(record);
    }
    answer(request, saved ? property : None);
}

void ClipboardManager::serve(const XSelectionRequestEvent& request) {
    // Clients older than ICCCM 2.0 leave the property out.
    const Atom property = request.property != None ? request.property : request.target;
    bool served = false;
    // Only while CLIPBOARD is still ours and text is held; otherwise every request is refused with
    // property None.
    if (m_owns_clipboard && m_held) {
        if (request.target == m_targets) {
            const Atom targets[] = {m_targets, m_utf8, XA_STRING};
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 3);
            served = true;
        } else if (request.target == m_utf8 || request.target == XA_STRING) {
            const std::string& text = *m_held;
            // The held bytes go out unchanged, typed as whichever of the two targets was asked
            // for.
            XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            served = true;
        }
    }
    answer(request, served ? property : None);
}

void ClipboardManager::answer(const XSelectionRequestEvent& request, Atom property) {
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.display = m_display;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = property;
    // The request's time is echoed back so the requestor can match this answer to its request.
    notify.xselection.time = request.time;
    // With NoEventMask, the event goes to the client that created the requestor window; XFlush
    // sends it out now, and an error from a requestor already gone goes to ignore_error.
    XSendEvent(m_display, request.requestor, False, NoEventMask, &notify);
    XFlush(m_display);
    note("SelectionNotify " + name_of(request.selection) + " " + name_of(request.target) + " to " +
         hex_id(request.requestor) + " with " + name_of(property));
}

std::optional<ClipboardManager::Reply> ClipboardManager::convert(Atom selection, Atom target) {
    // Cleared first so a leftover property from an earlier conversion cannot pass as this one's
    // reply.
    XDeleteProperty(m_display, m_window, m_transfer);
    XConvertSelection(m_display, selection, target, m_transfer, m_window, CurrentTime);
    note("ConvertSelection " + name_of(selection) + " " + name_of(target) + " from owner " +
         hex_id(XGetSelectionOwner(m_display, selection)));
    // XCheckIfEvent removes only the matching SelectionNotify; every other event stays queued for
    // run once the caller returns.
    Wanted wanted{m_window, SelectionNotify, selection};
    XEvent event;
    if (!wait_for(event, is_wanted, reinterpret_cast<XPointer>(&wanted))) {
        note("  no SelectionNotify");
        return std::nullopt;
    }
    // Property None is the owner's refusal; a changed target means the reply is not for what was
    // asked.
    if (event.xselection.property == None || event.xselection.target != target) {
        note("  refused (target " + name_of(event.xselection.target) + ", property " +
             name_of(event.xselection.property) + ")");
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<Reply> reply;
    // Reads up to 1<<16 32-bit units, 262144 bytes, and deletes the property on reading so the
    // next conversion starts clean.
    if (XGetWindowProperty(m_display, m_window, m_transfer, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        type != None) {
        reply.emplace();
        reply->type = type;
        reply->format = format;
        // Format 8 fills bytes and format 32 fills atoms; a format-16 reply keeps its type and
        // format but no data.
        if (format == 8 && data) reply->bytes.assign(reinterpret_cast<const char*>(data), count);
        if (format == 32 && data) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            reply->atoms.assign(items, items + count);
        }
    }
    if (data) XFree(data);
    if (!reply) {
        note("  no property to read");
        return reply;
    }
    std::ostringstream what;
    what << "  got " << name_of(reply->type) << "/" << reply->format << ":";
    if (reply->format == 8) what << " \"" << reply->bytes << "\"";
    for (Atom atom : reply->atoms) what << " " << name_of(atom);
    note(what.str());
    return reply;
}

bool ClipboardManager::wait_for(XEvent& event, Bool (*predicate)(::Display*, XEvent*, XPointer), XPointer arg) {
    // Each wait is bounded by kAnswerDeadline, 3s, and ends early once m_stop is set.
    const auto end = Clock::now() + kAnswerDeadline;
    const int fd = ConnectionNumber(m_display);
    while (!m_stop && Clock::now() < end) {
        if (XCheckIfEvent(m_display, &event, predicate, arg)) return true;
        pollfd readable{fd, POLLIN, 0};
        poll(&readable, 1, 10);
    }
    // One last check after the loop, so an event that arrives right at the deadline still counts.
    return XCheckIfEvent(m_display, &event, predicate, arg);
}

Time ClipboardManager::server_time() {
    const unsigned char nothing = 0;
    // Appending zero bytes changes nothing, but the server still sends a PropertyNotify, and its
    // time field is the current server time.
    XChangeProperty(m_display, m_window, m_stamp, XA_INTEGER, 8, PropModeAppend, &nothing, 0);
    Wanted wanted{m_window, PropertyNotify, m_stamp};
    XEvent event;
    // CurrentTime is the fallback when no PropertyNotify arrives within the deadline.
    return wait_for(event, is_wanted, reinterpret_cast<XPointer>(&wanted)) ? event.xproperty.time : CurrentTime;
}

}  // namespace x11test
