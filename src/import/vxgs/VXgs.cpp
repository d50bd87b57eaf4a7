// VXgs, the page renderer beside the client: it hands its arguments, as
// they are, to the system's Ghostscript, which renders each page of a PDF
// document to a numbered PNG file. The output, the exit status and the
// "****" diagnostic lines are Ghostscript's own.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    (void)argc;
    static char gs[] = "/usr/bin/gs";
    argv[0] = gs;
    execv(gs, argv);
    std::fprintf(stderr, "**** VXgs: cannot run %s: %s\n", gs, std::strerror(errno));
    return 127;
}
