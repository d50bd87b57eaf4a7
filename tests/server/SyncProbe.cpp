// Loaded into vxserver by the durability tests (LD_PRELOAD): every fsync and
// fdatasync the server makes is noted, with the path of what was synced, in
// the file that VX_SYNC_LOG names, and then done as asked. A test reads the
// notes after the server's reply to see what was on disk by then.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

int logFile()
{
    static const int fd = [] {
        const char *path = std::getenv("VX_SYNC_LOG");
        return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    return fd;
}

void note(const char *call, int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n < 0 ? 0 : n] = '\0';
    char line[PATH_MAX + 32];
    const int len = std::snprintf(line, sizeof line, "%s %s\n", call, path);
    const int out = logFile();
    if (out >= 0 && len > 0)
        (void)!::write(out, line, size_t(len < int(sizeof line) ? len : int(sizeof line) - 1));
}

using SyncCall = int (*)(int);

} // namespace

extern "C" int fsync(int fd)
{
    static const SyncCall real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fsync"));
    note("fsync", fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const SyncCall real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fdatasync"));
    note("fdatasync", fd);
    return real(fd);
}
