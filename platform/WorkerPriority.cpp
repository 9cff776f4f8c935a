/*
 * Sets the calling thread's nice value to 5 on Linux and does nothing on other systems.
 */
#include "platform/WorkerPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

void yieldToTheGuiThread()
{
#ifdef Q_OS_LINUX
    // Each thread has its own flag, so a repeated call costs no system call.
    thread_local bool done = false;
    if (!done) {
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
        done = true;
    }
#endif
}

} // namespace platform
