#pragma once

// The standard error box: the application title as caption, an error icon,
// one OK button and the failure's message.

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace platform {

// Adds a period when the message's last character sorts after "." .
QString errorBoxText(const QString &message);

void showErrorBox(const QString &message, QWidget *parent = nullptr);

// Message of an exception caught at the end of a command.
QString describeException(std::exception_ptr failure);

// Runs one command. A failure ends the command and shows the error box; it
// never reaches the event loop.
template <typename Command>
void runCommand(Command &&command, QWidget *parent = nullptr)
{
    try {
        std::forward<Command>(command)();
    } catch (...) {
        showErrorBox(describeException(std::current_exception()), parent);
    }
}

} // namespace platform
