// The forms runtime: forms, their controls, Screen and Clipboard. Geometry is in
// twips relative to the container; a form's geometry is its outer window
// rectangle, relative to the primary monitor's top-left. Backends: qt/, win32/.
//
// Within one container, a control made earlier lies on top of the ones made after
// it, so a form's member list reads as its layout table, top of the pile first.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/devivref.h"
#include "platform/forms/runtime_error.h"
#include "platform/forms/units.h"
#include "platform/win32/win32.h"

namespace forms {

struct NativeControl;  // the backend's object behind a form or control

struct Rect {
    Twips left, top, width, height;
};

struct Font {
    std::string_view face;
    float points;
    bool bold = false;
};
inline constexpr Font kDefaultFont{"MS Sans Serif", 8.25f};
inline constexpr Font kSmallFonts{"Small Fonts", 6};

enum class Alignment { Left, Right, Center };

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    NativeControl& native() const { return *m_native; }

protected:
    explicit Control(std::unique_ptr<NativeControl> native);

private:
    std::unique_ptr<NativeControl> m_native;
};

struct FormSettings {
    std::string_view caption = {};
    Twips client_width, client_height;  // fixed: the user cannot resize a form
    std::string_view icon = {};  // a picture name under resources/
    // A companion panel: no caption bar, no frame, no taskbar button.
    bool borderless = false;
};

class Form : public Control {
public:
    Twips Left() const;
    void Left(Twips value);
    Twips Top() const;
    void Top(Twips value);
    Twips Width() const;
    Twips Height() const;
    win32::HWND hWnd() const;
    int16_t WindowState() const;  // 0 normal, 1 minimised, 2 maximised
    bool Visible() const;
    void Show();
    void Hide();

    // Runs when the form's single instance is made (see instance<F>()).
    virtual void Form_Load() {}

    // What a close by the window manager does, after the close has been handled.
    void when_closed(std::function<void()> action);

protected:
    explicit Form(const FormSettings& settings);

    // The controls that take the keyboard focus, in tab order; no others do.
    void tab_order(std::initializer_list<const Control*> controls);
};

struct FrameSettings {
    Font font = kDefaultFont;  // sets the gap left in the top edge for a caption
};

// A caption-less frame: an etched rectangle holding other controls.
class Frame : public Control {
public:
    Frame(Control& container, Rect rect, const FrameSettings& settings);
};

struct LabelSettings {
    std::string_view caption = {};
    Alignment align = Alignment::Left;
    bool transparent = false;
    DevivRef back = kSysButtonFace;
    DevivRef fore = kSysButtonText;
    Font font = kDefaultFont;
    bool border = false;  // fixed single
};

class Label : public Control {
public:
    Label(Control& container, Rect rect, const LabelSettings& settings);
    std::string Caption() const;
    void Caption(const std::string& text);
    void on_click(std::function<void()> procedure);
};

struct ImageSettings {
    std::string_view picture = {};  // a picture name under resources/, drawn unstretched
};

class Image : public Control {
public:
    Image(Control& container, Rect rect, const ImageSettings& settings);
    void on_click(std::function<void()> procedure);
};

enum class Border {
    Sunken,  // fixed single, three-dimensional: two pixels
    Flat,    // fixed single, flat: one pixel
};

struct PictureBoxSettings {
    DevivRef back = kSysButtonFace;
    Border border = Border::Sunken;
};

// Measures in pixels. What is drawn through hDC stays on the box's own surface
// and reaches the screen, whole, on Refresh.
class PictureBox : public Control {
public:
    PictureBox(Control& container, Rect rect, const PictureBoxSettings& settings);
    void BackDeviv(DevivRef colour);
    float ScaleWidth() const;  // inside the border
    float ScaleHeight() const;
    win32::HDC hDC() const;
    void Cls();      // the surface cleared to the back colour
    void Refresh();  // the surface shown now
};

struct TextBoxSettings {
    DevivRef back = kSysWindow;
    DevivRef fore = kSysWindowText;
};

class TextBox : public Control {
public:
    TextBox(Control& container, Rect rect, const TextBoxSettings& settings);
    std::string Text() const;
    void Text(const std::string& text);
    void BackDeviv(DevivRef colour);
};

struct TimerSettings {
    int32_t interval;  // milliseconds
    bool enabled;
};

class Timer : public Control {
public:
    Timer(Control& form, const TimerSettings& settings);
    int32_t Interval() const;
    void on_timer(std::function<void()> procedure);
};

class ScreenObject {
public:
    Twips Width() const;   // the primary monitor
    Twips Height() const;
};
extern const ScreenObject Screen;

class ClipboardObject {
public:
    void SetText(const std::string& text) const;
    // The plain text on the clipboard now, whoever holds it; "" when none.
    std::string GetText() const;
};
extern const ClipboardObject Clipboard;

// Event dispatch. A run-time error escaping an event procedure is reported once
// and ends the program with a nonzero status; no event runs after it.
void report_and_end(const RuntimeError& error);
bool has_ended();

namespace detail {
inline int event_depth = 0;
// Loaded forms are unloaded when the application ends.
void at_shutdown(void (*unload)());
}  // namespace detail

template <class Procedure>
void dispatch(Procedure&& procedure) {
    if (detail::event_depth > 0) {  // an event inside an event: the outer one reports
        procedure();
        return;
    }
    if (has_ended()) return;
    ++detail::event_depth;
    try {
        procedure();
    } catch (const RuntimeError& error) {
        --detail::event_depth;
        report_and_end(error);
        return;
    }
    --detail::event_depth;
}

// Each form exists once, made and loaded on its first reference. Closed by the
// window manager, it is unloaded, and the next reference loads it afresh.
template <class F>
class SingleInstance {
public:
    static F& get() {
        if (!s_form) {
            s_form = new F;
            if (!s_unloads_at_shutdown) detail::at_shutdown(&unload);
            s_unloads_at_shutdown = true;
            s_form->when_closed(&unload);
            dispatch([] { s_form->Form_Load(); });
        }
        return *s_form;
    }
    static bool loaded() { return s_form != nullptr; }
    static void unload() { delete std::exchange(s_form, nullptr); }

private:
    // Owned, but not a static object with a destructor: the toolkit may call
    // exit() (its X connection lost), and widgets torn down then would crash.
    // Forms are unloaded when the application ends instead.
    static inline F* s_form = nullptr;
    static inline bool s_unloads_at_shutdown = false;
};

template <class F>
F& instance() {
    return SingleInstance<F>::get();
}

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();

    // Loads the start-up form, shows it and runs the event loop until the form is
    // closed or a run-time error ends the program; returns the exit status.
    template <class F>
    int run() {
        if (m_finished) return *m_finished;
        dispatch([] { instance<F>().Show(); });
        return exec(instance<F>());
    }

private:
    int exec(Form& startup);
    // The exit status when the command line was answered without a window.
    std::optional<int> m_finished;
};

}  // namespace forms
