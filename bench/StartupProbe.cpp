// The editor as it starts, watched: when its window first paints, when it
// first takes a key after that, the longest time a key then waits to be
// taken, and when the browser pane is built and its start page has loaded.
// Keys are posted from a second thread every 5 ms from the moment the window
// exists, so a busy GUI thread shows up as keys kept waiting.
//
//   larkspire-startup-probe [--no-browser] [--start ADDRESS]
//
// Prints one line of times on the steady clock (ns), for larkspire-startup-bench.

#include "app/BrowserHost.h"
#include "app/MainWindow.h"
#include "editor/ColoringEditor.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Peak resident memory of this process, in MB.
long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

constexpr std::int64_t WatchNs = 3'000'000'000;

class Probe : public QObject
{
public:
    Probe(app::MainWindow &window, app::BrowserHost *host)
        : m_window(window)
    {
        window.pageEditor->installEventFilter(this);
        window.pageEditor->viewport()->installEventFilter(this);
        if (host) {
            connect(host, &app::BrowserHost::paneReady, this, [this, host] {
                m_paneNs = nowNs();
                if (auto *bar = host->paneWidget()->findChild<QProgressBar *>(QStringLiteral("progressBar")))
                    connect(bar, &QProgressBar::valueChanged, this, &Probe::progress);
            });
        }
        m_feeder = std::thread([this] { feed(); });
    }

    ~Probe() override
    {
        m_stop = true;
        m_feeder.join();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == m_window.pageEditor->viewport() && !m_shownNs) {
            m_shownNs = nowNs();
            QTimer::singleShot(WatchNs / 1'000'000 + 1000, this, &Probe::report);
        } else if (event->type() == QEvent::KeyPress && watched == m_window.pageEditor) {
            const std::int64_t now = nowNs();
            const auto postedNs = std::int64_t(static_cast<QKeyEvent *>(event)->timestamp());
            if (m_shownNs && now >= m_shownNs) {
                if (!m_typingNs)
                    m_typingNs = now;
                if (now - m_shownNs <= WatchNs)
                    m_worstWaitNs = std::max(m_worstWaitNs, now - std::max(postedNs, m_shownNs));
            }
        }
        return false;
    }

private:
    void feed()
    {
        while (!m_stop) {
            auto *key = new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            key->setTimestamp(quint64(nowNs()));
            QCoreApplication::postEvent(m_window.pageEditor, key);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void progress(int value)
    {
        if (value >= 100)
            m_sawFull = true;
        else if (value == 1 && m_sawFull && !m_pageNs)
            m_pageNs = nowNs();
    }

    void report()
    {
        std::printf("shown=%lld typing=%lld worstwait=%lld pane=%lld page=%lld peakmb=%ld\n", (long long)m_shownNs,
                    (long long)m_typingNs, (long long)m_worstWaitNs, (long long)m_paneNs, (long long)m_pageNs,
                    peakMegabytes());
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    app::MainWindow &m_window;
    std::thread m_feeder;
    std::atomic<bool> m_stop = false;
    std::int64_t m_shownNs = 0;
    std::int64_t m_typingNs = 0;
    std::int64_t m_worstWaitNs = 0;
    std::int64_t m_paneNs = 0;
    std::int64_t m_pageNs = 0;
    bool m_sawFull = false;
};

} // namespace

int main(int argc, char **argv)
{
    bool browser = true;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--no-browser") == 0)
            browser = false;
        else if (qstrcmp(argv[i], "--start") == 0 && i + 1 < argc)
            app::BrowserHost::setStartPageAddress(QString::fromLocal8Bit(argv[++i]));
    }
    if (!browser)
        app::BrowserHost::setModulePath(QStringLiteral("/nonexistent/liblarkspire-browser.so"));

    QApplication application(argc, argv);
    QApplication::setApplicationName(app::ApplicationTitle);
    app::MainWindow window;
    // A main window that does not host the browser yet gets it here, as its
    // start-up would.
    auto *host = window.findChild<app::BrowserHost *>();
    if (browser && !host) {
        host = new app::BrowserHost(window.browserTab, &window);
        host->openStartPage();
    }
    Probe probe(window, browser ? host : nullptr);
    window.show();
    return application.exec();
}
