// The running picker on the session bus, as io.github.deviv.deviv: its Copy
// method copies the colour under the pointer now, exactly as Space does (the
// next tick takes it as a press), and answers once that tick has copied. So
// `deviv --copy`, bound to a key in the desktop's own settings, copies from
// whatever application is in front, on Wayland too.
//
// Its Pick method starts a pick where the screen is read through one (a
// wlroots desktop: `deviv --pick`, bound to a key there), and fails where
// the readouts follow the pointer without one.
//
// Several pickers in one session queue for the name: the first has it, and
// when it ends the next takes it.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/session_bus.h"

namespace session {

class CopyService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.deviv.deviv")

public:
    // `asked` runs for each Copy: the program is to tick now. `pick` runs
    // for each Pick, false where there is no pick to start.
    CopyService(std::function<void()> asked, std::function<bool()> pick);
    ~CopyService() override;

    // Whether a call waits for a copy; taking it answers every waiting call
    // once the current event has been handled (the copy is made in it).
    bool take_press();
    // No copy will be made: every call, waiting or to come, gets `reason`
    // as its error at once.
    void refuse(const std::string& reason);

public slots:
    void Copy(const QDBusMessage& message);
    void Pick(const QDBusMessage& message);

private:
    std::function<void()> m_asked;
    std::function<bool()> m_pick;
    std::vector<QDBusMessage> m_waiting;
    QString m_refusal;  // once refused
    bool m_registered = false;
};

}  // namespace session
