// The recovery record: text the editor held when the program last ended
// without the member choosing it comes back at start, and every change of
// this run is recorded for the next.

#include "app/MainWindow.h"

#include "app/RecoveryJournal.h"
#include "editor/ColoringEditor.h"
#include "platform/StatusPanels.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace app {

void MainWindow::recoverUnsavedText()
{
    const QString folder = QFileInfo(m_settingsPath).absolutePath();
    m_journal = new RecoveryJournal(pageEditor, folder, this);
    connect(m_journal, &RecoveryJournal::failed, this, &MainWindow::showNotice);
    connect(pageEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (pageEditor->document()->revision() != m_noticeRevision)
            clearNotice();
    });
    // A session that ends asks the program to save its work first: an end
    // the member did not choose.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::keepRecoveryRecord);
    // Off only to measure what the record costs.
    if (qEnvironmentVariable("LARKSPIRE_RECOVERY_RECORD") == QLatin1String("0"))
        return;
    // Kept where the settings are written; with no home folder there is none.
    if (m_settingsPath.isEmpty()) {
        showNotice(tr("Запись для восстановления текста отключена: нет папки, где её хранить."));
        return;
    }

    AbandonedRecord abandoned = RecoveryJournal::takeAbandoned(folder);
    QStringList sentences;
    const bool recovered = abandoned.page.status == RecoveredPage::Page;
    if (recovered) {
        m_journal->setSuspended(true);
        pageEditor->setText(abandoned.page.text);
        setDocumentName(abandoned.page.documentName.isEmpty() ? UntitledFileName : abandoned.page.documentName);
        QTextCursor caret = pageEditor->textCursor();
        caret.setPosition(qBound(0, abandoned.page.caret, pageEditor->document()->characterCount() - 1));
        pageEditor->setTextCursor(caret);
        m_journal->setSuspended(false);
        sentences.append(tr("Несохранённый текст восстановлен после прерванной работы редактора (%1).")
                             .arg(QLocale(QLocale::Russian).toString(abandoned.lastChanged, QStringLiteral("d MMMM HH:mm"))));
    }
    for (const QString &path : std::as_const(abandoned.movedAside))
        sentences.append(tr("Запись для восстановления повреждена и не прочитана; она сохранена как %1.").arg(path));

    // The recovered page is in this run's record before its old one goes.
    if (m_journal->start(currentFileName, !recovered)) {
        m_recoveredRecord = std::make_shared<AbandonedRecord>(std::move(abandoned));
        QTimer::singleShot(0, this, [this] {
            if (m_recoveredRecord)
                m_recoveredRecord->remove();
            m_recoveredRecord.reset();
        });
    }
    if (!sentences.isEmpty())
        showNotice(sentences.join(QLatin1Char(' ')));
}

void MainWindow::keepRecoveredRecordForNextStart()
{
    if (!m_recoveredRecord || m_recoveredRecord->page.status != RecoveredPage::Page) {
        m_recoveredRecord.reset();
        return;
    }
    // Released unread by no one: it comes back at the next start.
    m_recoveredRecord.reset();
    showNotice(tr("Несохранённый текст прерванной работы будет восстановлен при следующем запуске."));
}

void MainWindow::showNotice(const QString &sentence)
{
    const QString shown = m_noticeShown ? statusPanels->panelText(0) + QLatin1Char(' ') + sentence : sentence;
    statusPanels->setPanelText(0, shown);
    statusPanels->panel(0)->setToolTip(shown);
    m_noticeShown = true;
    // A notice given during an edit stays until the next one.
    m_noticeRevision = pageEditor->document()->revision();
}

void MainWindow::clearNotice()
{
    if (!m_noticeShown)
        return;
    m_noticeShown = false;
    statusPanels->panel(0)->setToolTip(QString());
    statusPanels->setPanelText(0, currentFileName);
}

} // namespace app
