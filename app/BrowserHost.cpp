/*
 * Brings up the browser pane in steps, so that the GUI thread gets back to its event loop between
 * them. A painted window and a wanted browser lead to startLoading(), a worker thread loads the
 * library, and libraryLoaded(), buildPane() and sendPendingNavigation() follow on the GUI thread.
 * A refusal, a load error or a pane that cannot be built ends the chain in fail(). Module path,
 * start page and engine check come from process-wide defaults that each host copies when it is
 * constructed.
 */
#include "app/BrowserHost.h"

#include "app/ProgramFolders.h"

#include "browser/BrowserModule.h"
#include "site/SiteAddresses.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLibrary>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <exception>

#include <unistd.h>

namespace app {

namespace {

struct HostDefaults {
    QString modulePath;
    QString startPageAddress;
    BrowserHost::EngineCheck engineCheck;
};

HostDefaults &defaults()
{
    static HostDefaults values{QString(), site::StartPageAddress, {}};
    return values;
}

} // namespace

QString sandboxRefusal(bool root, bool sandboxDisabled, const QByteArray &chromiumFlags)
{
    if (!root || sandboxDisabled)
        return QString();
    // Only a whole flag counts. simplified() folds runs of blanks first, so "  --a   --no-sandbox
    // " splits into "--a" and "--no-sandbox" with no empty parts.
    for (const QByteArray &flag : chromiumFlags.simplified().split(' ')) {
        if (flag == "--no-sandbox" || flag == "-no-sandbox")
            return QString();
    }
    return QStringLiteral("веб-движок не запускается с правами root, пока включена его песочница.");
}

QString processSandboxRefusal()
{
    return sandboxRefusal(geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                          qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

BrowserHost::BrowserHost(QWidget *sheet, QObject *parent)
    : QObject(parent)
    , m_sheet(sheet)
    , m_modulePath(modulePath())
    , m_startPageAddress(startPageAddress())
    , m_engineCheck(defaults().engineCheck ? defaults().engineCheck : EngineCheck(processSandboxRefusal))
{
    watchForFirstPaint();
}

BrowserHost::~BrowserHost()
{
    // The worker uses this object and m_library, which QObject's destructor deletes as a child
    // later on, so the thread has to end first. It has no parent and is deleted here.
    if (m_loader) {
        m_loader->wait();
        delete m_loader;
    }
}

QString BrowserHost::defaultModulePath()
{
    return BrowserModulePath(QCoreApplication::applicationDirPath());
}

void BrowserHost::setModulePath(const QString &path)
{
    defaults().modulePath = path;
}

QString BrowserHost::modulePath()
{
    return defaults().modulePath.isEmpty() ? defaultModulePath() : defaults().modulePath;
}

void BrowserHost::setStartPageAddress(const QString &address)
{
    defaults().startPageAddress = address;
}

QString BrowserHost::startPageAddress()
{
    return defaults().startPageAddress;
}

void BrowserHost::setEngineCheck(EngineCheck check)
{
    defaults().engineCheck = std::move(check);
}

void BrowserHost::setMenuShortcuts(const QList<QKeySequence> &keys)
{
    m_menuShortcuts = keys;
    // m_pane is a plain pointer; m_paneWidget turns null when the widget is destroyed, so it is
    // the one to test. Without a pane the keys stay in m_menuShortcuts until buildPane() hands
    // them on.
    if (m_paneWidget)
        m_pane->setMenuShortcuts(keys);
}

void BrowserHost::openStartPage()
{
    if (m_ready && m_paneWidget)
        m_pane->navigate(m_startPageAddress);
    else
        m_pendingAddress = m_startPageAddress;
}

QWidget *BrowserHost::paneWidget() const
{
    return m_paneWidget;
}

void BrowserHost::watchForFirstPaint()
{
    if (!m_sheet)
        return;
    // Three starting points: already exposed, the paint is taken as done; visible with a native
    // window, its Expose is awaited; otherwise the widget's Show comes first, since there may be
    // no QWindow to watch yet.
    QWidget *window = m_sheet->window();
    QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed())
        QTimer::singleShot(0, this, &BrowserHost::windowPainted);
    else if (handle && window->isVisible())
        handle->installEventFilter(this);
    else
        window->installEventFilter(this);
}

bool BrowserHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // The native window exists from the first show on.
        if (QWindow *handle = static_cast<QWidget *>(watched)->windowHandle()) {
            watched->removeEventFilter(this);
            handle->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Expose && !watched->isWidgetType()) {
        // The window paints while it handles this event; loading starts after.
        if (static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &BrowserHost::windowPainted);
        }
    }
    return QObject::eventFilter(watched, event);
}

void BrowserHost::setWanted(bool wanted)
{
    m_wanted = wanted;
    // startLoading() checks m_wanted again when it runs, so switching on and off again before the
    // event loop turns loads nothing.
    if (m_wanted && m_windowPainted)
        QTimer::singleShot(0, this, &BrowserHost::startLoading);
}

void BrowserHost::windowPainted()
{
    m_windowPainted = true;
    if (m_wanted)
        startLoading();
}

void BrowserHost::startLoading()
{
    if (m_loadingStarted || !m_wanted)
        return;
    // Set before the check, so a refusal is final for this host: wanting the browser again neither
    // repeats the check nor adds a second label.
    m_loadingStarted = true;
    // The engine may end the process as it starts; it is not loaded then.
    if (const QString refusal = m_engineCheck(); !refusal.isEmpty()) {
        fail(refusal);
        return;
    }

    m_library = new QLibrary(m_modulePath, this);
    // Resolves all symbols during load(), on the worker, instead of at first use on the GUI
    // thread.
    m_library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QLibrary *library = m_library;
    m_loader = QThread::create([this, library] {
        const bool ok = library->load();
        // What follows touches widgets, so the result is queued to the thread this object lives
        // in.
        QMetaObject::invokeMethod(
            this, [this, ok] { libraryLoaded(ok); }, Qt::QueuedConnection);
    });
    m_loader->start(QThread::LowPriority);
}

void BrowserHost::libraryLoaded(bool ok)
{
    // The queued call can arrive before the worker's function has returned; this waits for its
    // last moments.
    m_loader->wait();
    if (!ok) {
        fail(m_library->errorString());
        return;
    }
    auto entry = reinterpret_cast<browser::BrowserModuleEntry>(m_library->resolve(browser::BrowserModuleEntryName));
    if (!entry) {
        fail(m_library->errorString());
        return;
    }
    m_module = entry();
    // The engine's start-up is the pane's largest cost; let typing that
    // waited for the library through first.
    QTimer::singleShot(0, this, &BrowserHost::buildPane);
}

void BrowserHost::buildPane()
{
    if (!m_sheet)
        return;
    try {
        m_pane = m_module->createPane(m_sheet);
    } catch (const std::exception &error) {
        fail(QString::fromLocal8Bit(error.what()));
        return;
    }
    if (!m_pane || !m_pane->widget()) {
        m_pane = nullptr;
        fail(QStringLiteral("веб-движок не запустился."));
        return;
    }
    m_pane->setMenuShortcuts(m_menuShortcuts);
    m_paneWidget = m_pane->widget();
    // Starting a navigation costs the GUI thread too; typing goes first.
    QTimer::singleShot(0, this, &BrowserHost::sendPendingNavigation);
}

void BrowserHost::sendPendingNavigation()
{
    // The widget may have been destroyed since buildPane(). m_ready then stays false and the
    // address stays pending.
    if (!m_paneWidget)
        return;
    // Set before paneReady() is emitted, so a slot that calls openStartPage() reaches the pane
    // directly.
    m_ready = true;
    if (!m_pendingAddress.isEmpty()) {
        m_pane->navigate(m_pendingAddress);
        m_pendingAddress.clear();
    }
    emit paneReady();
}

void BrowserHost::fail(const QString &error)
{
    // Stored first, so errorString() answers in slots of loadFailed(), and kept even when the
    // sheet is gone and no label can be shown.
    m_error = error;
    if (m_sheet) {
        auto *label = new QLabel(QStringLiteral("Браузер недоступен: ") + error);
        label->setObjectName(QStringLiteral("BrowserUnavailable"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        auto *layout = m_sheet->layout();
        if (!layout)
            layout = new QVBoxLayout(m_sheet);
        layout->addWidget(label);
    }
    emit loadFailed(error);
}

} // namespace app
