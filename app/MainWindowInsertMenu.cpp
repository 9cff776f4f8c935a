// The Insert menu: tags typed into a prompt, the tag dialogs, the line break
// and a colour.

#include "app/MainWindow.h"

#include "dialogs/LinkDialog.h"
#include "dialogs/PictureDialog.h"
#include "dialogs/PictureLinkDialog.h"
#include "dialogs/RunningLineDialog.h"
#include "dialogs/SizedPictureDialog.h"
#include "editor/ColoringEditor.h"
#include "markup/Tags.h"
#include "platform/CaptionWidth.h"
#include "platform/Cp1251Text.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace app {

// Puts markup into the page at the editor's cursor or over its selection. Tags that need one typed
// value go through promptForTag, which hands the entry to the maker function it was given. The
// link, picture and running line commands pass the selected text to a dialog held in `dialogs`.
// The line break and the colour are built here, and all text built here reaches the editor through
// insertTag.
void MainWindow::insertTag(const QString &tag)
{
    pageEditor->replaceSelection(tag);
}

QString MainWindow::selectedText() const
{
    QString text = pageEditor->textCursor().selectedText();
    // Qt returns a selection with U+2029 between paragraphs, so a two-line selection would
    // otherwise reach the dialogs without an ordinary line break.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The tag makers work on CP1251 bytes, so the entry is converted on the way in and the finished
// tag on the way back. Cancelling leaves the page as it was.
void MainWindow::promptForTag(const QString &caption, const QString &prompt,
                              std::string (*makeTag)(const std::string &))
{
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("tagPrompt"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString());
    // QInputDialog has no length setting of its own, so the limit goes on the line edit inside it,
    // which exists once the text mode is set.
    if (auto *entry = dialog.findChild<QLineEdit *>()) {
        entry->setMaxLength(255);
        platform::fitCaption(&dialog, entry);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    insertTag(platform::fromCp1251(makeTag(platform::toCp1251(dialog.textValue()))));
}

void MainWindow::insertLink()
{
    dialogs.link->openFor(selectedText());
}

void MainWindow::insertUserLink()
{
    promptForTag(QStringLiteral("Ссылка на пользователя"), QStringLiteral("Login пользователя:"), &markup::MakeUserTag);
}

void MainWindow::insertSectionLink()
{
    promptForTag(QStringLiteral("Ссылка на рубрику"), QStringLiteral("ID рубрики:"), &markup::MakeSectionTag);
}

void MainWindow::insertFileLink()
{
    promptForTag(QStringLiteral("Ссылка на файл"), QStringLiteral("ID файла:"), &markup::MakeFileTag);
}

void MainWindow::insertPicture()
{
    dialogs.picture->openFor(selectedText());
}

void MainWindow::insertSizedPicture()
{
    dialogs.sizedPicture->openFor(selectedText());
}

void MainWindow::insertPictureLink()
{
    dialogs.pictureLink->openFor(selectedText());
}

void MainWindow::insertRunningLine()
{
    dialogs.runningLine->openFor(selectedText());
}

void MainWindow::insertLineBreak()
{
    insertTag(platform::fromCp1251(markup::MakeLineBreakTag()));
}

void MainWindow::insertColor()
{
    QColorDialog dialog(m_lastColor, this);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept only after OK, so a cancelled dialog still opens next time on the colour accepted
    // before.
    m_lastColor = dialog.selectedColor();
    // QColor gives each channel as 0 to 255, so narrowing to a byte loses nothing.
    const markup::Rgb rgb{std::uint8_t(m_lastColor.red()), std::uint8_t(m_lastColor.green()),
                          std::uint8_t(m_lastColor.blue())};
    insertTag(QString::fromLatin1(markup::ColorToHtml(rgb)));
}

} // namespace app
