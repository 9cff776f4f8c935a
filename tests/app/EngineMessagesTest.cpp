/*
 * Checks which log messages count as mere notices of the engine and when verbose output is asked
 * for. Both tests walk a table and tag each row with a trace, so a failing row names itself and
 * the rows after it still run. The second test changes the environment of the whole process and
 * unsets the variable at its end.
 */
#include "app/EngineMessages.h"

#include <gtest/gtest.h>

namespace {

// category may be null, for a message that carries none; name only labels the row in a failure.
struct MessageCase {
    const char *name;
    QtMsgType type;
    const char *category;
    const char *text;
    bool notice;
};

// Severity outweighs the text: "Sandboxing disabled by user." is a notice as info or warning, yet
// the same words sent as fatal are not, and a critical message is printed even in an engine
// category.
const MessageCase messageCases[] = {
    {"sandbox off as asked", QtInfoMsg, "default", "Sandboxing disabled by user.", true},
    {"no session runtime folder", QtWarningMsg, "default",
     "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
    {"engine without a shared OpenGL context", QtWarningMsg, "default",
     "Qt WebEngine seems to be initialized from a plugin. Please set Qt::AA_ShareOpenGLContexts using "
     "QCoreApplication::setAttribute and QSGRendererInterface::OpenGLRhi using QQuickWindow::setGraphicsApi "
     "before constructing QGuiApplication.",
     true},
    {"engine without a graphics backend", QtWarningMsg, "default", "No suitable graphics backend found", true},
    {"engine category", QtWarningMsg, "qt.webenginecontext", "GL Type: disabled", true},
    {"engine category without a category name", QtWarningMsg, nullptr, "Sandboxing disabled by user.", true},
    // Anything else is printed: it may be a fault of ours.
    {"another warning", QtWarningMsg, "default", "QFile::remove: Empty or null file name", false},
    {"a notice's words inside another text", QtWarningMsg, "default", "Why: Sandboxing disabled by user.", false},
    {"another Qt category", QtWarningMsg, "qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)", false},
    {"critical in an engine category", QtCriticalMsg, "qt.webenginecontext", "Failed to start", false},
    {"fatal with a notice's text", QtFatalMsg, "default", "Sandboxing disabled by user.", false},
};

TEST(EngineMessagesTest, OnlyTheEnginesNoticesAreLeftOut)
{
    for (const MessageCase &c : messageCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::IsEngineNotice(c.type, c.category, QString::fromLatin1(c.text)), c.notice);
    }
}

TEST(EngineMessagesTest, VerboseAskedByTheVariable)
{
    // A null value stands for an unset variable. Blanks around the digit don't count, so " 0 " is
    // off just like "0".
    const struct {
        const char *value;
        bool verbose;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {" 0 ", false}, {"1", true}, {"yes", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            qputenv(app::VerboseVariable, c.value);
        else
            qunsetenv(app::VerboseVariable);
        EXPECT_EQ(app::VerboseRequested(), c.verbose);
    }
    qunsetenv(app::VerboseVariable);
}

} // namespace
