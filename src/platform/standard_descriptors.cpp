#include "platform/standard_descriptors.hpp"

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace walk {

#if defined(_WIN32)

void occupy_closed_standard_descriptors() {}

#else

void occupy_closed_standard_descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        // Write-only for standard input, read-only for the two outputs.
        const int opened = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        // The lowest free number is this one, as the lower ones are open.
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

#endif

}  // namespace walk
