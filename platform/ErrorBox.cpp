/*
 * Turns a caught exception into text and shows it in a modal box, which holds up its caller until
 * it is closed.
 */
#include "platform/ErrorBox.h"

#include "platform/CaptionWidth.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <stdexcept>

namespace platform {

QString errorBoxText(const QString &message)
{
    // back() needs a character, hence the empty check first. "Disk full" gains a period; a final
    // ")" sorts lower and stays.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message, QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), errorBoxText(message), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("errorBox"));
    // A message names files; a name such as "<i>page.lrk" is shown as spelt.
    box.setTextFormat(Qt::PlainText);
    fitCaption(&box);
    box.exec();
}

// Rethrowing gives access to the exception's type; `failure` must not be null.
QString describeException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace platform
