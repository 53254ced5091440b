// A disk that stops answering, as a dead network share does, for the tests
// that need one: loaded with LD_PRELOAD, this read() waits, before reading,
// on every file below the folder named by KESTROWAN_STALL_DIR for as long as
// the file KESTROWAN_STALL_DIR/.stall exists. Nothing else changes.

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

using Read = ssize_t (*)(int, void *, size_t);

bool belowStalledFolder(int fd, const char *folder)
{
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const size_t folderLength = strlen(folder);
    return strncmp(target, folder, folderLength) == 0 && target[folderLength] == '/';
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    const char *folder = getenv("KESTROWAN_STALL_DIR");
    if (folder && *folder && belowStalledFolder(fd, folder)) {
        char flag[PATH_MAX];
        snprintf(flag, sizeof flag, "%s/.stall", folder);
        const timespec pause{0, 10 * 1000 * 1000};
        while (access(flag, F_OK) == 0)
            nanosleep(&pause, nullptr);
    }
    return next(fd, buffer, count);
}
