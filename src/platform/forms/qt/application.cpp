// The Qt application, event dispatch and the run-time error report.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/qt/command_line.h"
#include "platform/forms/qt/native_control.h"
#include "platform/forms/qt/screen_changes.h"
#include "platform/forms/qt/window_manager.h"
#include "platform/win32/gdi/objects.h"
#include "platform/win32/screen_source.h"

// The pictures live in a static library, which the linker would otherwise drop.
static void init_pictures() { Q_INIT_RESOURCE(resources); }

namespace forms {
namespace {

QApplication* g_application = nullptr;
bool g_ended = false;
std::vector<void (*)()> g_unloads;

// Signals arrive as bytes on a pipe, so that they are handled by the event loop
// between events. A session that ends sends SIGTERM: leaving through the event
// loop, as a closed window does, lets Qt hand the copied code to a clipboard
// manager first. SIGUSR1 asks what drawing resources the program holds.
int g_signal_pipe[2] = {-1, -1};

void on_signal(int signal) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signal_pipe[1], &byte, 1);
}

// Between events every device context and drawing object has been given back.
void report_drawing_resources() {
    const gdi::Live live = gdi::live();
    std::fprintf(stderr, "deviv: %d device contexts and %d drawing objects held\n", live.contexts, live.objects);
}

void handle_signals() {
    if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, g_application);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char signal = 0;
        while (read(g_signal_pipe[0], &signal, 1) == 1) {
            if (signal == SIGUSR1)
                report_drawing_resources();
            else
                QApplication::quit();
        }
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaction(signal, &action, nullptr);
}

}  // namespace

Control::Control(std::unique_ptr<NativeControl> native) : m_native(std::move(native)) {}
Control::~Control() = default;

QWidget* container_widget(Control& container) { return container.native().widget; }

namespace detail {
void at_shutdown(void (*unload)()) { g_unloads.push_back(unload); }
}  // namespace detail

Application::Application(int& argc, char** argv) {
    init_pictures();
    // The screen is read and windows are placed through X11, so under a Wayland
    // session our windows are X11 windows too, unless the caller chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    m_finished = answer_before_start(argc, argv);
    if (m_finished) return;
    // Qt's xcb backing store waits for the X server after every repaint when it
    // shares memory with it (a GetInputFocus round trip), which the picker's
    // labels and the magnifier pay many times a second. Our windows are small:
    // sending their pixels over the socket costs less than that wait.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication::setStyle("Fusion");
    g_application = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    m_finished = refuse_leftovers(argc, argv);
    if (!m_finished) start_screen_changes();
}

Application::~Application() {
    // Forms go before the application that their widgets need.
    for (auto unload = g_unloads.rbegin(); unload != g_unloads.rend(); ++unload) (*unload)();
    g_unloads.clear();
    stop_screen_changes();
    delete g_application;
    g_application = nullptr;
}

int Application::exec(Form& startup) {
    if (g_ended) return 1;
    // Closing the start-up form ends the program, whatever else is still loaded.
    startup.when_closed([] { QApplication::quit(); });
    set_startup_window(*startup.native().widget);
    handle_signals();
    return QApplication::exec();
}

bool has_ended() { return g_ended; }

void report_and_end(const RuntimeError& error) {
    g_ended = true;
    const QString text = QStringLiteral("Run-time error '%1':\n\n%2").arg(error.number()).arg(error.what());
    const QString said = QString(text).replace("\n\n", " ");
    std::fprintf(stderr, "deviv: %s\n", qPrintable(said));
    // The box holds the program up until it is dismissed: deviv --copy is
    // told why at once instead of waiting for a tick that never comes.
    win32::refuse_copies("it has stopped on " + said.toStdString());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("deviv"), text, QMessageBox::Ok);
    box.exec();
    QApplication::exit(1);
}

}  // namespace forms
