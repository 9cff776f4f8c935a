#include "editor/AccessibleRangeExtents.h"

#include "editor/ColoringEditor.h"
#include "editor/ColoringEditorAccessible.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>

namespace editor {

namespace {

// Where Qt's bridge serves every accessible object, one path below it each.
const QString BridgePath = QStringLiteral("/org/a11y/atspi/accessible");
// The connection Qt's bridge opens to the accessibility bus.
const QString BridgeConnection = QStringLiteral("a11y");
constexpr uint CoordinatesOfWindow = 1; // ATSPI_COORD_TYPE_WINDOW

} // namespace

AccessibleRangeExtents::AccessibleRangeExtents(QDBusVirtualObject *bridge)
    : QDBusVirtualObject(bridge)
    , m_bridge(bridge)
{
}

void AccessibleRangeExtents::install()
{
    // Asked at every query of the editor's interface: once in place, at once.
    static QPointer<AccessibleRangeExtents> installed;
    if (installed)
        return;
    QDBusConnection bus(BridgeConnection);
    if (!bus.isConnected())
        return;
    QObject *served = bus.objectRegisteredAt(BridgePath);
    auto *bridge = qobject_cast<QDBusVirtualObject *>(served);
    if (!bridge || qobject_cast<AccessibleRangeExtents *>(served))
        return;
    // Owned by the bridge, so it goes with it.
    auto *filter = new AccessibleRangeExtents(bridge);
    bus.unregisterObject(BridgePath);
    if (!bus.registerVirtualObject(BridgePath, filter, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(BridgePath, bridge, QDBusConnection::SubPath);
        delete filter;
        return;
    }
    installed = filter;
}

QString AccessibleRangeExtents::introspect(const QString &path) const
{
    return m_bridge ? m_bridge->introspect(path) : QString();
}

bool AccessibleRangeExtents::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.interface() == QLatin1String("org.a11y.atspi.Text")
        && message.member() == QLatin1String("GetRangeExtents") && message.arguments().size() == 3) {
        const QString id = message.path().section(QLatin1Char('/'), -1);
        bool known = false;
        const QAccessible::Id number = id.toUInt(&known);
        auto *text = known ? dynamic_cast<ColoringEditorAccessible *>(QAccessible::accessibleInterface(number))
                           : nullptr;
        if (text) {
            const QList<QVariant> arguments = message.arguments();
            QRect extents = text->rangeExtents(arguments.at(0).toInt(), arguments.at(1).toInt());
            // Relative to the window: its top left corner on the screen.
            if (arguments.at(2).toUInt() == CoordinatesOfWindow && !extents.isNull()) {
                if (const QWidget *window = qobject_cast<QWidget *>(text->object())->window())
                    extents.translate(-window->mapToGlobal(QPoint(0, 0)));
            }
            // As the bridge answers: four integers, not one structure.
            connection.send(message.createReply(QList<QVariant>{extents.x(), extents.y(), extents.width(),
                                                                extents.height()}));
            return true;
        }
    }
    return m_bridge && m_bridge->handleMessage(message, connection);
}

} // namespace editor
