#include "platform/forms/qt/sway_placement.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "platform/forms/qt/sway_ipc.h"
#include "platform/forms/qt/window_manager.h"

namespace forms {
namespace {

constexpr const char* kProperty = "deviv_sway_place";

// A window's container as sway's tree holds it: the top-left sway moves, and
// where the window's own content lies from there, inside sway's border and
// below its title bar (deco_rect, which sway leaves out of the rect).
struct Container {
    QPoint top_left;
    QPoint content;
};

std::optional<Container> find_container(const QJsonObject& node, qint64 window) {
    if (node.value("window").toInteger(-1) == window) {
        const QJsonObject rect = node.value("rect").toObject();
        const QJsonObject inner = node.value("window_rect").toObject();
        const int title = node.value("deco_rect").toObject().value("height").toInt();
        return Container{{rect.value("x").toInt(), rect.value("y").toInt() - title},
                         {inner.value("x").toInt(), inner.value("y").toInt() + title}};
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            if (auto found = find_container(child.toObject(), window)) return found;
    return std::nullopt;
}

// Watches the window's moves. One that sway made, placing the window or
// changing its decoration under a container left in place (a title bar that
// came after the first placement pushed the picker 25 pixels down), is
// undone: the container is asked to where the content stands at the
// program's place. Once someone else has moved the container, the place is
// theirs.
class SwayPlace : public QObject {
public:
    // Not the window's child: the forms layer takes every child of a window for a control.
    explicit SwayPlace(QWidget& window) : m_window(window) {
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this] { delete this; });
    }

    void keep(QPoint place) {
        m_place = place;
        m_asked.reset();
        m_pending = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program's own move comes back first, before sway's answer.
        if (watched == &m_window && event->type() == QEvent::Move && m_pending && m_window.isVisible() &&
            m_window.pos() != m_place)
            ask_sway();
        return QObject::eventFilter(watched, event);
    }

private:
    void ask_sway() {
        const qint64 id = static_cast<qint64>(native_window(m_window));
        const std::optional<QByteArray> tree = sway::ask(sway::Request::get_tree);
        if (!tree) return;
        const std::optional<Container> container = find_container(QJsonDocument::fromJson(*tree).object(), id);
        if (!container) return;  // not sway's (yet)
        if (m_asked && container->top_left != *m_asked) {
            m_pending = false;
            return;
        }
        // Xwayland's coordinates are sway's layout's.
        const double ratio = m_window.devicePixelRatioF();
        m_asked = QPoint(qRound(m_place.x() * ratio), qRound(m_place.y() * ratio)) - container->content;
        if (*m_asked == container->top_left) return;
        sway::ask(sway::Request::run_command, QStringLiteral("[id=%1] move absolute position %2 %3")
                                                  .arg(id)
                                                  .arg(m_asked->x())
                                                  .arg(m_asked->y())
                                                  .toUtf8());
    }

    QWidget& m_window;
    QPoint m_place;
    std::optional<QPoint> m_asked;  // the container's top-left, as last asked of sway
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
