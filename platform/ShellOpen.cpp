#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace platform {

namespace {

UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

QUrl shellUrl(const QString &address)
{
    return QUrl(address, QUrl::TolerantMode);
}

void ShellOpen(const QString &address, QObject *context, std::function<void(bool opened)> done)
{
    const QUrl url = shellUrl(address);
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    const auto report = [done = std::move(done), hasContext, guard](bool opened) {
        if (done && (!hasContext || guard))
            done(opened);
    };

    if (const UrlOpener &opener = installedOpener()) {
        const bool opened = opener(url);
        QTimer::singleShot(0, QCoreApplication::instance(), [report, opened] { report(opened); });
        return;
    }

    // Not a detached start: only the opener's exit status tells whether a
    // program took the address. The application owns the process, so one
    // still running at exit is ended then, not leaked; what it started goes on.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto finish = [process, report](bool opened) {
        process->deleteLater();
        report(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [finish](int exitCode, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && exitCode == 0);
    });
    // A process that started and then crashed reports finished as well.
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    process->start();
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

} // namespace platform
