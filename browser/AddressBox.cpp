/*
 * Keeps three things in step: the text in the line edit, the list copied from TypedAddressHistory,
 * and the icon and background that textChanged derives from the text. Enter and a pick from the
 * list both leave as addressChosen; the box records nothing until addTypedAddress is called. The
 * history is held as a plain pointer, so it must still exist at each such call.
 */
#include "browser/AddressBox.h"

#include "browser/TypedAddressHistory.h"
#include "platform/MenuShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QUrl>

namespace browser {

namespace {

const QColor Maroon(128, 0, 0);

} // namespace

AddressKind addressKind(const QString &address)
{
    // An absolute path becomes a file URL; empty text gives an invalid URL and so counts as Web. A
    // local path that is no directory, even one that does not exist, counts as File.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isLocalFile())
        return AddressKind::Web;
    return QFileInfo(url.toLocalFile()).isDir() ? AddressKind::Folder : AddressKind::File;
}

bool isSecureAddress(const QString &address)
{
    return address.startsWith(QLatin1String("https"), Qt::CaseInsensitive);
}

AddressBox::AddressBox(TypedAddressHistory *history, QWidget *parent)
    : QComboBox(parent)
    , m_history(history)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxCount(TypedAddressHistory::Capacity);
    setFixedSize(388, 22);
    // Paths tell upper from lower case, so completion does too.
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    m_kindIcon = lineEdit()->addAction(QIcon(), QLineEdit::LeadingPosition);
    reloadList();
    // Filling the list selects its first entry, so the box is emptied again to start blank.
    setCurrentIndex(-1);
    clearEditText();

    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (currentText().isEmpty())
            return;
        m_entered = true;
        emit addressChosen(currentText());
    });
    // Enter on a text that is in the list also makes the combo box report
    // that entry as chosen, while the line edit finishes editing; that is
    // the same choice, already sent.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_entered)
            emit addressChosen(itemText(index));
    });
    // Without this reset, the next entry picked from the open list would be taken for the earlier
    // Enter and ignored.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { m_entered = false; });
    connect(this, &QComboBox::editTextChanged, this, &AddressBox::textChanged);
    textChanged(currentText());
}

void AddressBox::addTypedAddress(const QString &address)
{
    if (!m_history->add(address))
        return;
    // Reloading replaces the edit text, which may be something still being typed.
    const QString text = currentText();
    reloadList();
    setEditText(text);
}

void AddressBox::setPageTitle(const QString &title)
{
    setToolTip(title);
}

void AddressBox::setMenuShortcuts(const QList<QKeySequence> &keys)
{
    m_menuShortcuts = keys;
}

// The box has the focus and hands its line edit the keys it is sent.
bool AddressBox::event(QEvent *event)
{
    if (platform::declineMenuShortcut(event, m_menuShortcuts))
        return true;
    return QComboBox::event(event);
}

void AddressBox::reloadList()
{
    // Clearing and refilling change the text; with signals blocked, textChanged does not run on
    // those passing values.
    const QSignalBlocker blocker(this);
    clear();
    addItems(m_history->addresses());
}

void AddressBox::textChanged(const QString &text)
{
    QPalette colours = palette();
    // Both colours come from the application's palette, as the box's own Base may still be the
    // tooltip colour from an https address.
    colours.setColor(QPalette::Base, isSecureAddress(text) ? QApplication::palette().color(QPalette::ToolTipBase)
                                                           : QApplication::palette().color(QPalette::Base));
    setPalette(colours);

    QStyle::StandardPixmap icon = QStyle::SP_DriveNetIcon;
    switch (addressKind(text)) {
    case AddressKind::Web:
        break;
    case AddressKind::Folder:
        icon = QStyle::SP_DirIcon;
        break;
    case AddressKind::File:
        icon = QStyle::SP_FileIcon;
        break;
    }
    m_kindIcon->setIcon(style()->standardIcon(icon));
}

void AddressBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    // Maroon frame and arrow on a drop-down button in the tooltip colour.
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    painter.fillRect(button, QApplication::palette().color(QPalette::ToolTipBase));
    painter.setPen(Maroon);
    painter.drawLine(button.topLeft(), button.bottomLeft());
    const QPoint centre = button.center();
    const QPolygon arrow({centre + QPoint(-3, -1), centre + QPoint(3, -1), centre + QPoint(0, 2)});
    painter.setBrush(Maroon);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPolygon(arrow);
    // With the brush still set, drawRect would fill the whole box with maroon.
    painter.setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the given size, so the 388 by 22 box is drawn as 387 by
    // 21 to keep its right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace browser
