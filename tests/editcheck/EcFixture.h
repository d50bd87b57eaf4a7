#pragma once

// A small test bench for edit checks written as source text: compiles
// through the stream encoder, collects compile and run messages, shows
// vxmessage output, and reads global variables back from the run stack.

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTree.h"
#include "editcheck/EcValues.h"
#include "editcheck/StreamEncoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>

namespace ectest {

inline QStringList &messages()
{
    static QStringList list;
    return list;
}

inline void onCompile(bool isError, const char *text)
{
    messages().append(QString::fromUtf8(isError ? "E: " : "W: ") + QString::fromUtf8(text));
}

inline int onMessage(int type, const char *text)
{
    if (type == 113)
        messages().append(QStringLiteral("R: ") + QString::fromUtf8(text));
    else if (type == 140)
        messages().append(QStringLiteral("T: ") + QString::fromUtf8(text));
    return 0;
}

inline const char *const *onMissing(const char *text)
{
    static const char *const nd[2] = { "ND", "Not done" };
    return std::strcmp(text, "ND") == 0 ? nd : nullptr;
}

// vxmessage(...) prints its list in the order written; everything else of
// the study side is refused as it is without a study.
inline int onStudyNode(node_s *node)
{
    if (node->kind != N_MESSAGE) {
        ierror(node, "no study here");
        return EX_FATAL;
    }
    int before = sp;
    int rc = exec_node(node->child[0]);
    if (rc)
        return rc;
    QString out;
    for (int i = sp - 1; i >= before; --i) {
        if (cast_type(rstack[i], node, RT_STRING))
            return EX_ERROR;
        out += QString::fromUtf8(rstack[i].value.s);
    }
    while (sp > before)
        pop_entry();
    messages().append(QStringLiteral("M: ") + out);
    return EX_OK;
}

// A study field as the schema builder enters it.
inline defn_s *addField(const char *name, int plate, int position, int type)
{
    symbol_s *s = vxlookup(name, SYM_FIELD, 1);
    defn_s *d = add_defn(s, DEFN_FIELD, 0);
    d->plate = plate;
    d->field = position;
    d->type = type;
    d->store_type = type;
    return d;
}

// A clean language state: no program, no symbols, test hooks.
inline void reset()
{
    exec_data.trace = 0;
    free_code();
    syminit();
    error_cnt = 0;
    warning_cnt = 0;
    reset_exec_data();
    ec_hooks = EcHooks();
    ec_hooks.compileMessage = onCompile;
    ec_hooks.message = onMessage;
    ec_hooks.missing = onMissing;
    ec_hooks.execStudyNode = onStudyNode;
    messages().clear();
}

// Compiles source text; returns the error count.
inline int compileSource(const QByteArray &source)
{
    QString why;
    QByteArray stream;
    if (!StreamEncoder::encode(source, "test.ec", stream, &why)) {
        messages().append(QStringLiteral("encode: ") + why);
        return -1;
    }
    free_code();
    error_cnt = 0;
    warning_cnt = 0;
    compile_obj(stream.constData(), int(stream.size()));
    return error_cnt;
}

// "int:3", "float:3.500000", "string:abc", "missing:BLANK", "missing:'ND'".
inline QString describe(const stkval_s &e)
{
    switch (e.rtype) {
    case RT_INT:
        return QStringLiteral("int:%1").arg(qlonglong(e.value.i));
    case RT_FLOAT:
        return QStringLiteral("float:%1").arg(e.value.f, 0, 'g', 17);
    case RT_STRING:
        return QStringLiteral("string:") + QString::fromUtf8(e.value.s);
    case RT_MISSING:
        return e.value.s ? QStringLiteral("missing:'%1'").arg(QString::fromUtf8(e.value.s))
                         : QStringLiteral("missing:BLANK");
    default:
        return QStringLiteral("rtype:%1").arg(e.rtype);
    }
}

inline QString global(const char *name)
{
    symbol_s *s = vxlookup(name, 0, 0);
    if (!s || !s->defn || !(s->defn->flags & DEFN_GLOBAL) || s->defn->slot >= gp)
        return QStringLiteral("<no global>");
    return describe(rstack[s->defn->slot]);
}

} // namespace ectest
