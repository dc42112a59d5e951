#include "platform/sway/input_holes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sway {
namespace {

Area area_of(const QJsonObject& rect) {
    return {rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
            rect.value("height").toInt()};
}

// A container without a view of its own is shown where any view in it is.
bool shown(const QJsonObject& node) {
    if (node.contains("visible")) return node.value("visible").toBool();
    for (const QJsonValue child : node.value("nodes").toArray())
        if (shown(child.toObject())) return true;
    return false;
}

// The window's own rectangle: window_rect counts from the container's rect.
Area content_of(const QJsonObject& node) {
    const Area outer = area_of(node.value("rect").toObject());
    const Area inner = area_of(node.value("window_rect").toObject());
    return {outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
}

// The whole container, its title bar (deco_rect, above the rect) included.
Area container_of(const QJsonObject& node) {
    const Area outer = area_of(node.value("rect").toObject());
    const int32_t title = node.value("deco_rect").toObject().value("height").toInt();
    return {outer.x, outer.y - title, outer.width, outer.height + title};
}

void walk(const QJsonObject& node, qint64 pid, std::vector<RegionStep>& steps) {
    if (node.value("type").toString() == QLatin1String("workspace")) {
        // Floating windows lie over the tiled ones, in this order bottom to top.
        for (const QJsonValue value : node.value("floating_nodes").toArray()) {
            const QJsonObject floating = value.toObject();
            if (!shown(floating)) continue;
            if (floating.value("pid").toInteger(-1) == pid)
                steps.push_back({content_of(floating), true});
            else if (!steps.empty())
                steps.push_back({container_of(floating), false});
        }
        return;
    }
    for (const QJsonValue child : node.value("nodes").toArray()) walk(child.toObject(), pid, steps);
}

}  // namespace

std::vector<RegionStep> input_holes(const QByteArray& tree, qint64 pid) {
    std::vector<RegionStep> steps;
    walk(QJsonDocument::fromJson(tree).object(), pid, steps);
    return steps;
}

}  // namespace sway
