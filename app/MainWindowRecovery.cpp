// The recovery record: text the editor held when the program last ended
// without the member choosing it comes back at start, and every change of
// this run is recorded for the next.

#include "app/MainWindow.h"

#include "app/RecoveryJournal.h"
#include "editor/ColoringEditor.h"
#include "platform/StatusPanels.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace app {

namespace {

// Runs `onResize` whenever the watched widget changes size.
class ResizeWatch : public QObject
{
public:
    ResizeWatch(QWidget *watched, std::function<void()> onResize)
        : QObject(watched)
        , m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

// The words `sentence` begins with, as many as fit in `width`, followed by
// an ellipsis when some are left out.
QString firstWords(const QString &sentence, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(sentence) <= width)
        return sentence;
    const QString ellipsis(QChar(0x2026));
    for (qsizetype end = sentence.lastIndexOf(QLatin1Char(' ')); end > 0;
         end = sentence.lastIndexOf(QLatin1Char(' '), end - 1)) {
        const QString shown = sentence.left(end) + ellipsis;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return metrics.elidedText(sentence, Qt::ElideRight, std::max(0, width));
}

} // namespace

void MainWindow::recoverUnsavedText()
{
    const QString folder = m_stateFolders.folder;
    m_journal = new RecoveryJournal(pageEditor, folder, this);
    connect(m_journal, &RecoveryJournal::failed, this, &MainWindow::showRecordOff);
    connect(m_journal, &RecoveryJournal::resumed, this, &MainWindow::showRecordResumed);
    connect(pageEditor, &QPlainTextEdit::textChanged, this, [this] {
        const int revision = pageEditor->document()->revision();
        if (!m_noticeShown || revision == m_noticeRevision)
            return;
        m_noticeRevision = revision;
        if (--m_noticeEditsLeft <= 0)
            clearNotice();
    });
    QLabel *panel = statusPanels->panel(0);
    m_recordOffMark = new QLabel(panel);
    m_recordOffMark->setObjectName(QStringLiteral("recordOffMark"));
    const int markSize = 14;
    m_recordOffMark->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(markSize, markSize));
    m_recordOffMark->setFixedSize(markSize, markSize);
    m_recordOffMark->hide();
    new ResizeWatch(panel, [this, panel] {
        // Within the frame, in the room the panel's right margin keeps free.
        const int frame = panel->frameWidth();
        const QRect inside = panel->rect().adjusted(frame, frame, -frame, -frame);
        m_recordOffMark->move(inside.right() - m_recordOffMark->width() - 1,
                              inside.top() + (inside.height() - m_recordOffMark->height()) / 2);
        showNoticeWords();
    });
    // A session that ends asks the program to save its work first: an end
    // the member did not choose.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::keepRecoveryRecord);
    // Off only to measure what the record costs.
    if (qEnvironmentVariable("LARKSPIRE_RECOVERY_RECORD") == QLatin1String("0"))
        return;
    // With no home folder there is none to keep it in.
    if (folder.isEmpty()) {
        showRecordOff(tr("Запись для восстановления текста отключена: нет папки, где её хранить."));
        return;
    }

    AbandonedRecord abandoned = RecoveryJournal::takeAbandoned(folder);
    // Records that an earlier version kept in another folder come back as
    // well, one at each start after this folder's own; each goes from there
    // once its page is on disk here.
    if (abandoned.page.status != RecoveredPage::Page && !m_stateFolders.earlierFolder.isEmpty()) {
        AbandonedRecord earlier = RecoveryJournal::takeAbandoned(m_stateFolders.earlierFolder);
        earlier.movedAside = abandoned.movedAside + earlier.movedAside;
        abandoned = std::move(earlier);
    }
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
        sentences.append(
            tr("Несохранённый текст восстановлен после прерванной работы редактора (%1).")
                .arg(QLocale(QLocale::Russian).toString(abandoned.lastChanged, QStringLiteral("d MMMM HH:mm"))));
    }
    for (const QString &path : std::as_const(abandoned.movedAside))
        sentences.append(tr("Запись для восстановления повреждена и не прочитана; она сохранена как %1.").arg(path));

    // The recovered page goes to this run's record; its old record goes
    // once that is on disk, and only after the member has seen the page.
    m_journal->start(currentFileName, !recovered);
    if (abandoned.held) {
        m_recoveredRecord = std::make_shared<AbandonedRecord>(std::move(abandoned));
        QTimer::singleShot(0, this, [this] {
            if (m_recoveredRecord)
                m_journal->removeOnceOnDisk(*m_recoveredRecord);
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
    m_noticeText = m_noticeShown ? m_noticeText + QLatin1Char(' ') + sentence : sentence;
    m_noticeShown = true;
    QLabel *panel = statusPanels->panel(0);
    panel->setToolTip(m_noticeText);
    panel->setAccessibleDescription(m_noticeText);
    // The edit during which a notice is given is not one of its two.
    m_noticeRevision = pageEditor->document()->revision();
    m_noticeEditsLeft = 2;
    showNoticeWords();
}

void MainWindow::showNoticeWords()
{
    if (!m_noticeShown)
        return;
    const QLabel *panel = statusPanels->panel(0);
    const QFontMetrics metrics = panel->fontMetrics();
    // A framed label indents its text by half an "x".
    const int indent = panel->indent() >= 0
                         ? panel->indent()
                         : (panel->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    const int width = panel->contentsRect().width() - 2 * panel->margin() - indent;
    statusPanels->setPanelText(0, firstWords(m_noticeText, metrics, width));
}

void MainWindow::clearNotice()
{
    if (!m_noticeShown)
        return;
    m_noticeShown = false;
    m_noticeText.clear();
    QLabel *panel = statusPanels->panel(0);
    panel->setToolTip(QString());
    panel->setAccessibleDescription(QString());
    statusPanels->setPanelText(0, currentFileName);
}

void MainWindow::showRecordOff(const QString &sentence)
{
    m_recordOffMark->setToolTip(sentence);
    m_recordOffMark->setAccessibleName(sentence);
    m_recordOffMark->show();
    // No text, the notice's or the document's name, runs under the mark.
    statusPanels->panel(0)->setContentsMargins(0, 0, m_recordOffMark->width() + 3, 0);
    showNotice(sentence);
}

void MainWindow::showRecordResumed()
{
    m_recordOffMark->hide();
    m_recordOffMark->setToolTip(QString());
    m_recordOffMark->setAccessibleName(QString());
    statusPanels->panel(0)->setContentsMargins(0, 0, 0, 0);
    showNotice(tr("Запись для восстановления текста возобновлена."));
}

} // namespace app
