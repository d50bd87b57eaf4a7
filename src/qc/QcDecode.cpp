/*
 * Turns query records into HTML messages and lists the problem codes of a field. Messages need a
 * study with user permissions, and the detail permission decides how much of a record they show.
 * Lookups by field go through map(), which stops giving out the record map once its owner is gone.
 * Callers set the study and the map first; without them the results are empty.
 */
#include "qc/QcDecode.h"

#include "login/EdcUserPerm.h"
#include "model/QcRecord.h"
#include "model/Study.h"

#include <QCoreApplication>

namespace {

QString statusLabel(int status)
{
    static const char *const labels[] = { QT_TRANSLATE_NOOP("QCoreApplication", "Pending"),
        QT_TRANSLATE_NOOP("QCoreApplication", "New"), QT_TRANSLATE_NOOP("QCoreApplication", "New, in report not sent"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Resolved NA"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Resolved irrelevant"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Resolved corrected"),
        QT_TRANSLATE_NOOP("QCoreApplication", "New, in report and sent"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Pending delete") };
    // A status outside 0 to 7 is labelled as status 1, "New", which keeps the array access in
    // range.
    const int index = status >= 0 && status <= 7 ? status : 1;
    return QCoreApplication::translate("QCoreApplication", labels[index]);
}

} // namespace

QcDecode::QcDecode() = default;

QcDecode::~QcDecode() = default;

void QcDecode::setStudy(Study *s)
{
    study = s;
}

void QcDecode::setQcRecMap(QcRecMap *map, QObject *owner)
{
    qcRecMap = map;
    mapOwner = owner;
    // Remembers that an owner was given, so map() can tell an owner that has gone from one that
    // never existed. Without an owner the caller must keep the map alive.
    owned = owner != nullptr;
}

QcRecMap *QcDecode::map() const
{
    return owned && !mapOwner ? nullptr : qcRecMap;
}

QString QcDecode::getMesg(QC_record *q) const
{
    if (!q || q->status == 7 || !study || !study->getUserPerm())
        return QString();
    const bool detail = study->getUserPerm()->hasQcDetailPerm();
    const bool internal = q->usage == 2;
    const bool clarification = q->type == 1;
    // Everything typed or stored goes in as text, never as markup.
    auto stamp = [this](const QString &s) { return study->toLocalString(s, VXdateTime::DT_UserStamp).toHtmlEscaped(); };

    QString out = tr("<b>Problem:</b> ");
    if (study->qcProbMap.isDefined(q->problem))
        out += study->qcProbMap.getLabel(q->problem).toHtmlEscaped();
    else
        out += tr("QC Problem Code %1").arg(q->problem);

    // Without the detail permission only one remark appears, and internal takes precedence over
    // reply required.
    if (detail) {
        if (internal)
            out += clarification ? tr(" (internal, clarification)") : tr(" (internal, correction)");
        else
            out += clarification ? tr(" (external, clarification)") : tr(" (external, correction)");
    } else if (internal) {
        out += tr(" <b>(internal)</b>");
    } else if (clarification && !q->isResolved(true)) {
        out += tr(" <b>(reply required)</b>");
    }

    out += tr("<br><b>Details:</b> ") + (q->query.isEmpty() ? tr("(none)") : q->query.toHtmlEscaped());
    if (detail)
        out += tr("<br><b>Note:</b> ") + (q->note.isEmpty() ? tr("(none)") : q->note.toHtmlEscaped());

    const QString replyText = q->getQcReply(true);
    if (!replyText.isEmpty())
        out += tr("<br><b>Reply:</b> ") + q->getQcReplyUser().toHtmlEscaped() + QStringLiteral("<br>")
            + replyText.toHtmlEscaped();

    const QString shown = q->getStatusDisplayLabel();
    out += tr("<br><b>Status:</b> ") + shown.toHtmlEscaped();
    if (detail) {
        const QString full = statusLabel(q->status);
        // The full label is added only when it says more: for status 6, a display label of "New"
        // becomes "New (New, in report and sent)".
        if (full != shown)
            out += QStringLiteral(" (") + full.toHtmlEscaped() + QLatin1Char(')');
    }

    out += tr("<br><b>Created:</b> ") + stamp(q->created);
    if (detail)
        out += tr("<br><b>Modified:</b> ") + stamp(q->modified);
    if (q->isResolved(false))
        out += tr("<br><b>Resolved:</b> ") + stamp(q->resolved);
    return out;
}

QString QcDecode::getMesg(int field, int problem) const
{
    QcRecMap *queries = map();
    if (!queries)
        return QString();
    for (QC_record *q : queries->getQcList(field, false)) {
        if (q->problem == problem)
            return getMesg(q);
    }
    return QString();
}

QList<int> QcDecode::getProbList(int field, bool outstandingOnly) const
{
    QList<int> codes;
    QcRecMap *queries = map();
    if (!queries || !study)
        return codes;
    for (QC_record *q : queries->getQcList(field, false)) {
        // Codes 21 to 23 are left out of the outstanding list even when their query is
        // outstanding.
        if (outstandingOnly && (!q->isOutstanding() || (q->problem >= 21 && q->problem <= 23)))
            continue;
        if (q->isInternal()) {
            // An internal query is visible with viewInterQc, or with viewInterResQc once resolved.
            // An invisible one is dropped only if the query getQc finds for the same field and
            // code is internal too; otherwise its code stays listed.
            const bool visible = queries->viewInterQc() || (q->isResolved(true) && queries->viewInterResQc());
            const QC_record *saved = queries->getQc(field, q->problem);
            if (!visible && saved && saved->isInternal())
                continue;
        }
        codes.append(q->problem);
    }
    return study->qcProbMap.sortCodeList(codes);
}

QStringList QcDecode::getMesgList(int field, bool outstandingOnly) const
{
    QStringList out;
    // Each code adds one entry, even an empty message, so positions match those of getProbList.
    for (int code : getProbList(field, outstandingOnly))
        out << getMesg(field, code);
    return out;
}
