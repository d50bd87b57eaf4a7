#pragma once

#include "model/PageReply.h"

#include <QString>

#include <vector>

// The reply to a request for one page, as the output readers (the print
// reader, the bookmarked PDF) file it: every line is read and judged before
// any of it is filed, so that a reply with one line of another page, or of
// fields shifted, files nothing at all rather than a part of the page.
//
// Reads the reply's lines for page [pid, visit, plate] into `lines`. Returns
// the empty text where every line fits the page; else why the first that
// does not fit (PageReply::misfitCause), with `lines` left empty.
QString readAskedPage(
    PageReply &reply, long long pid, unsigned int visit, unsigned int plate, std::vector<PageReply::Line> &lines);
