// Random texts through the expression engine, evaluated and checked with a
// few variables of each type defined: no crash, no hang, and the message is
// always valid UTF-8, whatever bytes the text holds.

#include "expr/VXeval.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkMessage(const VXeval &ev)
{
    const QByteArray message(ev.getErrMsg());
    if (QString::fromUtf8(message).toUtf8() != message)
        std::abort();
}

void define(VXeval &ev)
{
    ev.addDefine("x", 5);
    ev.addDefine("r", 2.5);
    ev.addDefine("s", "abc");
    ev.addDefine("$(AGE)", 42LL);
    ev.addDefine("$(NAME)", "\xC3\xA9t\xC3\xA9");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    VXeval ev;
    define(ev);
    const int rc = ev.evaluate(text.constData());
    if (rc < 0 || rc > 2)
        std::abort();
    checkMessage(ev);
    const val_s *result = ev.getResult();
    if (rc != 0 && (result->vtype != VX_INT || result->ival != 0))
        std::abort();
    if (result->vtype == VX_TEXT && !result->sval)
        std::abort();
    const int ok = ev.checkSyntax(text.constData());
    if (ok != 0 && ok != 1)
        std::abort();
    checkMessage(ev);
    // The check leaves the engine usable for the next evaluation.
    if (ev.evaluate("x + 1") != 0 && ev.find_vxn("x")->vval.vtype == VX_INT)
        std::abort();
    return 0;
}
