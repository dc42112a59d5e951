#include "platform/forms/qt/sway_placement.h"

#include <QEvent>
#include <QVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <optional>

#include "platform/forms/qt/sway_ipc.h"
#include "platform/forms/qt/window_manager.h"

namespace forms {
namespace {

constexpr const char* kProperty = "deviv_sway_place";

// Where the window's content lies from its container's top-left, which sway
// moves: inside sway's border, below its title bar (deco_rect, which sway
// leaves out of the container's rect). Found by the X11 id in sway's tree.
std::optional<QPoint> content_offset(const QJsonObject& node, qint64 window) {
    if (node.value("window").toInteger(-1) == window) {
        const QJsonObject content = node.value("window_rect").toObject();
        const int title = node.value("deco_rect").toObject().value("height").toInt();
        return QPoint(content.value("x").toInt(), content.value("y").toInt() + title);
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            if (auto found = content_offset(child.toObject(), window)) return found;
    return std::nullopt;
}

// Watches the window until sway has placed it, then asks sway for the
// program's place, once: a move after that is the user's.
class SwayPlace : public QObject {
public:
    // Not the window's child: the forms layer takes every child of a window for a control.
    explicit SwayPlace(QWidget& window) : m_window(window) {
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this] { delete this; });
    }

    void keep(QPoint place) {
        m_place = place;
        m_pending = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Move && m_pending && m_window.isVisible()) {
            // The program's own move comes back first, before sway's answer.
            if (m_window.pos() != m_place) {
                m_pending = false;
                ask_sway();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ask_sway() const {
        const qint64 id = static_cast<qint64>(native_window(m_window));
        const std::optional<QByteArray> tree = sway::ask(sway::Request::get_tree);
        if (!tree) return;
        const std::optional<QPoint> offset = content_offset(QJsonDocument::fromJson(*tree).object(), id);
        if (!offset) return;
        // Xwayland's coordinates are sway's layout's.
        const double ratio = m_window.devicePixelRatioF();
        const QPoint container(qRound(m_place.x() * ratio) - offset->x(), qRound(m_place.y() * ratio) - offset->y());
        sway::ask(sway::Request::run_command, QStringLiteral("[id=%1] move absolute position %2 %3")
                                                  .arg(id)
                                                  .arg(container.x())
                                                  .arg(container.y())
                                                  .toUtf8());
    }

    QWidget& m_window;
    QPoint m_place;
    bool m_pending = false;
};

}  // namespace

void keep_place_on_sway(QWidget& window) {
    if (!sway::running() || !window.testAttribute(Qt::WA_Moved)) return;
    auto* place = static_cast<SwayPlace*>(window.property(kProperty).value<QObject*>());
    if (!place) {
        place = new SwayPlace(window);
        window.setProperty(kProperty, QVariant::fromValue<QObject*>(place));
    }
    place->keep(window.pos());
}

}  // namespace forms
