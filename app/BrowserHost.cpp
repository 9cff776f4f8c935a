#include "app/BrowserHost.h"

#include "browser/BrowserModule.h"
#include "browser/SiteAddresses.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

// Qt's global share context, which the web engine renders with. Qt creates
// it at start-up only when asked to before the application object exists,
// at a cost to every start; the host creates it just before loading the
// engine instead.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace app {

namespace {

struct HostDefaults {
    QString modulePath;
    QString startPageAddress;
};

HostDefaults &defaults()
{
    static HostDefaults values{QString(), site::StartPageAddress};
    return values;
}

// Runs on the loader thread when the platform allows, else on the GUI thread.
void createShareContext(QThread *guiThread)
{
    auto *context = new QOpenGLContext;
    context->create(); // Without OpenGL the engine draws in software.
    if (context->thread() != guiThread)
        context->moveToThread(guiThread);
    qt_gl_set_global_share_context(context);
}

} // namespace

BrowserHost::BrowserHost(QWidget *sheet, QObject *parent)
    : QObject(parent),
      m_sheet(sheet),
      m_modulePath(modulePath()),
      m_startPageAddress(startPageAddress())
{
    watchForFirstPaint();
}

BrowserHost::~BrowserHost()
{
    if (m_loader) {
        m_loader->wait();
        delete m_loader;
    }
}

QString BrowserHost::defaultModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/liblarkspire-browser.so");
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
    QWidget *window = m_sheet->window();
    QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed())
        QTimer::singleShot(0, this, &BrowserHost::startLoading);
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
            QTimer::singleShot(0, this, &BrowserHost::startLoading);
        }
    }
    return QObject::eventFilter(watched, event);
}

void BrowserHost::startLoading()
{
    if (m_loadingStarted)
        return;
    m_loadingStarted = true;

    QThread *guiThread = thread();
    const bool needShareContext = qt_gl_global_share_context() == nullptr;
    const bool threadedContext = QOpenGLContext::supportsThreadedOpenGL();
    // The engine checks for the share context as soon as it is loaded.
    if (needShareContext && !threadedContext)
        createShareContext(guiThread);

    m_library = new QLibrary(m_modulePath, this);
    m_library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QLibrary *library = m_library;
    m_loader = QThread::create([this, library, guiThread, needShareContext, threadedContext] {
        if (needShareContext && threadedContext)
            createShareContext(guiThread);
        const bool ok = library->load();
        QMetaObject::invokeMethod(this, [this, ok] { libraryLoaded(ok); }, Qt::QueuedConnection);
    });
    m_loader->start(QThread::LowPriority);
}

void BrowserHost::libraryLoaded(bool ok)
{
    m_loader->wait();
    if (QOpenGLContext *context = qt_gl_global_share_context(); context && !context->parent())
        context->setParent(QCoreApplication::instance());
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
    m_pane = m_module->createPane(m_sheet);
    m_paneWidget = m_pane->widget();
    // Starting a navigation costs the GUI thread too; typing goes first.
    QTimer::singleShot(0, this, &BrowserHost::sendPendingNavigation);
}

void BrowserHost::sendPendingNavigation()
{
    if (!m_paneWidget)
        return;
    m_ready = true;
    if (!m_pendingAddress.isEmpty()) {
        m_pane->navigate(m_pendingAddress);
        m_pendingAddress.clear();
    }
    emit paneReady();
}

void BrowserHost::fail(const QString &error)
{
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
