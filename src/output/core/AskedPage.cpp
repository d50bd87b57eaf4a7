/*
 * Collects the lines of a reply one by one and drops the whole collection at the first line that
 * does not fit.
 */
#include "output/core/AskedPage.h"

QString readAskedPage(
    PageReply &reply, long long pid, unsigned int visit, unsigned int plate, std::vector<PageReply::Line> &lines)
{
    lines.clear();
    reply.askedFor(pid, visit, plate);
    PageReply::Line read;
    while (reply.next(read)) {
        if (!read.fits) {
            lines.clear();
            return reply.misfitCause(read);
        }
        lines.push_back(std::move(read));
    }
    return QString();
}
