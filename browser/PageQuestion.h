#pragma once

// A question that a page's script waits on: confirm() or prompt(). The web
// engine asks for the answer in a call that returns it, so the answer is
// awaited in an event loop of its own, and the window goes on working
// meanwhile: the editor, the menus, saving, the browser's own buttons.
//
// Event loops end in the reverse order of their start. A question therefore
// waits only when nothing would be held behind it: no other question waits,
// no modal window or pop-up menu runs its own loop (it could not finish
// until the page had its answer), and the application is not ending. Any
// other time the question is declined at once.

#include <QString>

#include <optional>

class QEventLoop;

namespace browser {

class PageQuestion
{
public:
    struct Answer {
        bool accepted = false;
        QString text;
    };

    PageQuestion() = default;
    PageQuestion(const PageQuestion &) = delete;
    PageQuestion &operator=(const PageQuestion &) = delete;

    // Whether a question may wait now (see above).
    static bool mayWait();

    // Opens the question: answer() may come from now on, even before wait().
    void open();
    // Returns the answer once it is given; a question not open, or one that
    // may not wait, or one whose loop is ended by the application's exit, is
    // declined.
    Answer wait();
    // The member's answer; ignored unless the question is open and unanswered.
    void answer(bool accepted, const QString &text = QString());
    // The page is left, or the window closes: the answer is "Отмена".
    void withdraw() { answer(false); }

    // Open and not yet answered.
    bool isWaiting() const { return m_open && !m_answer; }
    // Open until wait() has returned, answered or not.
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
    std::optional<Answer> m_answer;
    QEventLoop *m_loop = nullptr;
};

} // namespace browser
