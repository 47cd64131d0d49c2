#include "Worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace work {

void SetThreadNice(int nice) noexcept {
    // Linux gives each thread a nice value of its own; the decoder's band
    // threads started from here take this one's crew.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), nice);
}

}  // namespace work
