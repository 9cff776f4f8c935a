#pragma once

// Running a piece of a test in a child process: as an ordinary user, for
// rules that root would bypass, or to be killed in the middle of its work.

#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The user id tests switch to when they run as root.
inline constexpr uid_t UnprivilegedUser = 65534;

// Runs `body` in a child process, as UnprivilegedUser when the test runs as
// root, and returns its exit status (the value `body` returns), or -1 when
// the child could not run or ended by a signal.
inline int runUnprivileged(const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(UnprivilegedUser) != 0 || ::setuid(UnprivilegedUser) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
