#pragma once

// The web engine, and Qt on a machine without a desktop session, print
// notices on standard error that read as failures but need nothing done: the
// sandbox switched off as asked, the session's runtime folder missing. They
// are left out unless the member asks for them (--verbose, or
// LARKSPIRE_VERBOSE=1); every other message is printed as before.

#include <QString>
#include <QtGlobal>

namespace app {

// The variable that asks for the engine's messages, and the browser's log.
inline constexpr char VerboseVariable[] = "LARKSPIRE_VERBOSE";

// True when LARKSPIRE_VERBOSE is set to anything but "" or "0".
bool VerboseRequested();

// True for the engine's own notices and Qt's one about the runtime folder;
// never for a critical or fatal message.
bool IsEngineNotice(QtMsgType type, const char *category, const QString &text);

// Installs a message handler that leaves out IsEngineNotice messages and
// hands every other one to the handler installed before it.
void KeepEngineNoticesQuiet();

} // namespace app
