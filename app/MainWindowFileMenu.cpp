// The File menu: new, open, save, save as, conversion of the page into one
// line, and exit.

#include "app/MainWindow.h"

#include "app/ClosedDialogKeys.h"
#include "app/Documents.h"
#include "app/RecoveryJournal.h"
#include "dialogs/ConversionDialog.h"
#include "editor/ColoringEditor.h"
#include "markup/PageJoin.h"
#include "platform/Cp1251Text.h"
#include "platform/ErrorBox.h"
#include "platform/StatusPanels.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace app {

namespace {

// Asks for a document's path, offering `lastName` again. A fresh dialog each
// time: a reused one keeps its file-name completion pop-up on screen after
// Enter, where it goes on taking the keys meant for the editor.
QString askForDocumentPath(QWidget *parent, QFileDialog::AcceptMode mode, const char *name, const QString &lastName)
{
    auto *closingDialog = new QFileDialog(parent);
    QFileDialog &dialog = *closingDialog;
    dialog.setObjectName(QLatin1String(name));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The type list shows each description alone, without Qt's pattern
    // after it. The last pair of brackets holds the pattern: all files are
    // "*" here, "*.*" being a part of the description.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QStringLiteral("Текстовый файл Larkspire (*.lrk)"), QStringLiteral("Все файлы (*.*) (*)")});
    dialog.setSizeGripEnabled(true);
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(QStringLiteral("lrk"));
    // The last name is offered as text only. Selecting it in the file list
    // would happen once the folder is read, and a selection there wins over
    // a path typed before that.
    if (!lastName.isEmpty()) {
        const QFileInfo last(lastName);
        dialog.setDirectory(last.absolutePath());
        if (auto *nameEdit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(last.fileName());
    }
    passOnKeysAfterClosing(closingDialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

} // namespace

void MainWindow::setDocumentName(const QString &fileName)
{
    currentFileName = fileName;
    const QString shown = fileName == UntitledFileName ? fileName : QFileInfo(fileName).fileName();
    setWindowTitle(shown + QStringLiteral(" - ") + QCoreApplication::applicationName());
    // A sentence about the page before goes with its name.
    clearNotice();
    statusPanels->setPanelText(0, currentFileName);
}

void MainWindow::newDocument()
{
    setDocumentName(UntitledFileName);
    m_journal->setSuspended(true);
    pageEditor->setText(QString());
    m_journal->setSuspended(false);
    m_journal->recordPage(currentFileName, true);
}

void MainWindow::chooseAndOpenDocument()
{
    const QString path = askForDocumentPath(this, QFileDialog::AcceptOpen, "openDialog", m_lastOpenName);
    if (path.isEmpty())
        return;
    openDocument(path);
}

void MainWindow::openDocument(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_lastOpenName = absolute;
    const QString text = editor::sanitizeForDocument(ReadDocument(absolute));
    m_journal->setSuspended(true);
    pageEditor->setText(text);
    m_journal->setSuspended(false);
    setDocumentName(absolute);
    m_journal->recordPage(currentFileName, true, text);
    keepRecoveredRecordForNextStart();
}

void MainWindow::openGivenDocument(const QString &path)
{
    platform::runCommand([&] { openDocument(path); }, this);
}

void MainWindow::saveDocument()
{
    if (currentFileName != UntitledFileName) {
        const QString text = pageEditor->text();
        WriteDocument(currentFileName, text);
        m_journal->recordPage(currentFileName, true, text);
        clearNotice();
    }
    if (currentFileName == UntitledFileName)
        saveDocumentAs();
}

void MainWindow::saveDocumentAs()
{
    const QString path = askForDocumentPath(this, QFileDialog::AcceptSave, "saveDialog", m_lastSaveName);
    if (path.isEmpty())
        return;
    m_lastSaveName = path;
    const QString text = pageEditor->text();
    WriteDocument(path, text);
    clearNotice();
    setDocumentName(path);
    m_journal->recordPage(currentFileName, true, text);
}

void MainWindow::convertPage()
{
    const std::string page = markup::JoinPageLines([this](int line) {
        return platform::toCp1251(pageEditor->lineText(line));
    });
    dialogs.conversion->showResult(platform::fromCp1251(page));
}

void MainWindow::exitProgram()
{
    close();
}

} // namespace app
