#pragma once

// Qt's AT-SPI bridge answers a screen reader's GetRangeExtents by asking the
// text interface for the box of every offset from the range's start to its
// end, whatever the text holds: a range of INT_MIN to INT_MAX is four billion
// calls on the GUI thread. AccessibleRangeExtents takes the bridge's place on
// the accessibility bus, answers that call itself for the colouring editor
// from its rows on screen, and hands every other message to the bridge.

#include <QDBusVirtualObject>
#include <QPointer>

namespace editor {

class AccessibleRangeExtents : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Puts the filter in front of the bridge once the bridge is on the bus;
    // does nothing when it is not, or when the filter is there already. The
    // bridge connects to the bus after the first accessible objects are
    // made, so this is asked again at the editor's queries.
    static void install();

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    explicit AccessibleRangeExtents(QDBusVirtualObject *bridge);

    QPointer<QDBusVirtualObject> m_bridge;
};

} // namespace editor
