#include "platform/WorkerPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

void yieldToTheGuiThread()
{
#ifdef Q_OS_LINUX
    thread_local bool done = false;
    if (!done) {
        // An idle-class thread is preempted the moment the GUI thread wakes;
        // a raised nice value still let it finish its time slice first, a
        // few milliseconds a key on a machine whose cores are all busy.
        const sched_param param{};
        if (sched_setscheduler(0, SCHED_IDLE, &param) != 0)
            setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
        done = true;
    }
#endif
}

} // namespace platform
