#pragma once

// The address box: an editable combo box whose list is the typed-address
// history. Enter in the box, or an entry chosen from its open list, asks for
// a navigation; the box completes what is typed from the history.

#include <QComboBox>
#include <QKeySequence>
#include <QList>

namespace browser {

class TypedAddressHistory;

enum class AddressKind { Web, Folder, File };

// What the address points at, for the icon at the box's left edge.
AddressKind addressKind(const QString &address);

// Addresses beginning with "https" give the box the tooltip background.
bool isSecureAddress(const QString &address);

class AddressBox : public QComboBox
{
    Q_OBJECT

public:
    explicit AddressBox(TypedAddressHistory *history, QWidget *parent = nullptr);

    // Adds an address that the member sent the browser to, and writes the
    // history back.
    void addTypedAddress(const QString &address);
    // The box's tooltip shows the title of the loaded page.
    void setPageTitle(const QString &title);
    // Keys of the main window's menus: the box does not take them for its
    // own editing, so the menu command runs, as it does in the editor.
    void setMenuShortcuts(const QList<QKeySequence> &keys);

signals:
    void addressChosen(const QString &address);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reloadList();
    void textChanged(const QString &text);

    TypedAddressHistory *m_history;
    QAction *m_kindIcon = nullptr;
    QList<QKeySequence> m_menuShortcuts;
    bool m_entered = false;
};

} // namespace browser
