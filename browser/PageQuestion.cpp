#include "browser/PageQuestion.h"

#include <QApplication>
#include <QEventLoop>

namespace browser {

namespace {

// The questions that wait in this process, each in its own event loop.
int waitingQuestions = 0;

} // namespace

bool PageQuestion::mayWait()
{
    return waitingQuestions == 0 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
        && !QCoreApplication::closingDown();
}

void PageQuestion::open()
{
    m_open = true;
    m_answer.reset();
}

PageQuestion::Answer PageQuestion::wait()
{
    if (m_open && !m_answer && mayWait()) {
        QEventLoop loop;
        m_loop = &loop;
        ++waitingQuestions;
        // Returns at once, unanswered, when the application is ending.
        loop.exec();
        --waitingQuestions;
        m_loop = nullptr;
    }
    const Answer given = m_answer.value_or(Answer());
    m_open = false;
    m_answer.reset();
    return given;
}

void PageQuestion::answer(bool accepted, const QString &text)
{
    if (!isWaiting())
        return;
    m_answer = Answer{accepted, accepted ? text : QString()};
    if (m_loop)
        m_loop->quit();
}

} // namespace browser
