// Start-up of the editor with and without the browser: how long after the
// process starts its window paints and takes typing, the longest a key
// waits in the first 3 s after that, and when the browser's start page is in.
// Each run is a fresh larkspire-startup-probe process; the start page is
// served here on 127.0.0.1, and the "unreachable" runs point it at a closed
// port.
//
//   larkspire-startup-bench [RUNS]      (default 10 runs of each kind)

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The probe prints its times from the same steady clock, which Linux shares between processes, so
// a start taken here can be subtracted from them.
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A figure of -1 means it was not measured: median() leaves it out and printFigure() shows a dash.
struct Run {
    double shownMs = -1;
    double typingMs = -1;
    double worstWaitMs = -1;
    double paneMs = -1;
    double pageMs = -1;
    double peakMb = -1;
};

// Answers on the main thread's event loop, so it serves only while that loop runs. The path asked
// for is not looked at; any request gets the same small page.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body = "<html><head><title>Start</title></head><body><h1>Start</h1>"
                                            "<p>The site's front page.</p></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // The socket closes only after the pending bytes are written, so the reply is
                    // not cut short. Its disconnected signal then frees it, rather than leaving it
                    // until the server is destroyed.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

Run runOnce(const QStringList &arguments)
{
    QProcess probe;
    // The probe's error output goes straight to this terminal, while its standard output stays
    // readable here for the figures.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&probe, &QProcess::finished, &loop, &QEventLoop::quit);
    // A probe that cannot be started reports errorOccurred and not finished, so both signals end
    // the loop.
    QObject::connect(&probe, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Taken before start(), so the cost of creating the process is part of each figure.
    const std::int64_t startNs = nowNs();
    probe.start(QStringLiteral(LARKSPIRE_STARTUP_PROBE), arguments);
    // An event loop rather than a blocking wait: the page server lives in this thread and must
    // answer the probe while it runs.
    loop.exec();

    QMap<QByteArray, qint64> values;
    for (const QByteArray &field : probe.readAllStandardOutput().trimmed().split(' ')) {
        const qsizetype equals = field.indexOf('=');
        if (equals > 0)
            values.insert(field.left(equals), field.mid(equals + 1).toLongLong());
    }
    // Turns a clock reading into milliseconds after the start: 250 000 000 ns later gives 250. The
    // probe prints 0 for an event that did not happen, and a missing name also reads as 0; both
    // become -1.
    const auto since = [&](const char *name) {
        const qint64 at = values.value(name);
        return at > 0 ? double(at - startNs) / 1e6 : -1.0;
    };
    Run run;
    run.shownMs = since("shown");
    run.typingMs = since("typing");
    // This is already a length of time, so no start is subtracted: 12 000 000 ns is 12 ms.
    run.worstWaitMs = double(values.value("worstwait")) / 1e6;
    run.paneMs = since("pane");
    run.pageMs = since("page");
    run.peakMb = double(values.value("peakmb", -1));
    return run;
}

// Takes its own copy, since it removes the unmeasured values and sorts the rest. An even count
// averages the middle two: 10, 20, 30, 40 gives 25. With nothing measured the result is -1.
double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printFigure(const char *label, double value, const char *unit)
{
    if (value < 0)
        std::printf("  %-34s %10s\n", label, "-");
    else
        std::printf("  %-34s %8.0f %s\n", label, value, unit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower limit turns that into one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    PageServer server;
    // Port 0 lets the system pick a free port, so the address can be built only after listen()
    // succeeds.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot serve the start page on 127.0.0.1\n");
        return 1;
    }
    const QString start = QStringLiteral("http://127.0.0.1:%1/start.html").arg(server.serverPort());
    const QString unreachable = QStringLiteral("http://127.0.0.1:1/");

    struct Kind {
        const char *name;
        QStringList arguments;
        std::vector<Run> runs;
    };
    // The order matters: the ratio printed at the end takes entry 0 as the run without the browser
    // and entry 1 as the run with it.
    std::vector<Kind> kinds = {
        {"without the browser", {QStringLiteral("--no-browser")}, {}},
        {"with the browser", {QStringLiteral("--start"), start}, {}},
        {"with the browser, start page unreachable", {QStringLiteral("--start"), unreachable}, {}},
    };
    runOnce(kinds[0].arguments); // warms the file cache
    // The kinds take turns within each round, so a slow change in the machine's load falls on all
    // of them alike.
    for (int i = 0; i < runs; ++i) {
        for (Kind &kind : kinds)
            kind.runs.push_back(runOnce(kind.arguments));
    }

    std::printf("Editor start-up, median of %d runs (ms after the process starts)\n", runs);
    double typingWithout = -1, typingWith = -1;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const Kind &kind = kinds[k];
        const auto pick = [&](double Run::*field) {
            std::vector<double> values;
            for (const Run &run : kind.runs)
                values.push_back(run.*field);
            return median(values);
        };
        std::printf("%s\n", kind.name);
        printFigure("window painted", pick(&Run::shownMs), "ms");
        printFigure("takes typing", pick(&Run::typingMs), "ms");
        printFigure("longest key wait, first 3 s", pick(&Run::worstWaitMs), "ms");
        printFigure("browser pane built, page requested", pick(&Run::paneMs), "ms");
        printFigure("start page finished loading", pick(&Run::pageMs), "ms");
        printFigure("peak memory, editor process", pick(&Run::peakMb), "MB");
        if (k == 0)
            typingWithout = pick(&Run::typingMs);
        if (k == 1)
            typingWith = pick(&Run::typingMs);
    }
    // Both medians must have been measured; this also keeps zero out of the division. 300 ms
    // against 250 ms prints 1.20.
    if (typingWithout > 0 && typingWith > 0)
        std::printf("takes typing, with / without the browser: %.2f\n", typingWith / typingWithout);
    return 0;
}
