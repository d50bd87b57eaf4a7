#pragma once

// A study numbered 254 with two sites, and the user "jo" whose permissions
// the tests read from select-study replies.

#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace permfixture {

// Site 1 holds patients 1001 to 1999, site 2 holds 2001 to 2999.
inline void addSites(Study &study)
{
    study.number = 254;
    QString text = QStringLiteral("1|x|One|||||||||1001 1999\n2|x|Two|||||||||2001 2999\n");
    QTextStream in(&text, QIODevice::ReadOnly);
    study.centers.load(in);
}

// The reply body around a few top-level elements.
inline QByteArray reply(const QString &body)
{
    return (QStringLiteral("<VESSARO>") + body + QStringLiteral("</VESSARO>")).toUtf8();
}

// A permission record of jo in study 254 with the given child elements.
inline QString record(const QString &children)
{
    return QStringLiteral("<PERMREC><USER>jo</USER><STUDYID>254</STUDYID>") + children + QStringLiteral("</PERMREC>");
}

// The names of the right flags that are set, in declaration order.
inline QStringList setFlags(const EdcUserPerm &p)
{
    const QList<QPair<const char *, bool>> all = { { "dashboard_tab", p.dashboard_tab }, { "info_tab", p.info_tab },
        { "patient_tab", p.patient_tab }, { "fax_tab", p.fax_tab }, { "fax_retrieve", p.fax_retrieve },
        { "fax_option", p.fax_option }, { "fax_raw_entry", p.fax_raw_entry }, { "fax_task_define", p.fax_task_define },
        { "data_tab", p.data_tab }, { "data_select", p.data_select }, { "query_tab", p.query_tab },
        { "reason_tab", p.reason_tab }, { "report_tab", p.report_tab }, { "report_define", p.report_define },
        { "status_tab", p.status_tab }, { "list_tab", p.list_tab }, { "view_define", p.view_define },
        { "batch_tab", p.batch_tab }, { "history_tab", p.history_tab }, { "print_data", p.print_data },
        { "bookmark_pdf", p.bookmark_pdf }, { "print_list", p.print_list }, { "print_image", p.print_image },
        { "report_save", p.report_save }, { "sas_jobs", p.sas_jobs }, { "import_data", p.import_data },
        { "import_crf", p.import_crf }, { "data_option", p.data_option }, { "submit_pdf", p.submit_pdf },
        { "reload_study", p.reload_study }, { "disable_ec", p.disable_ec }, { "qc_detail", p.qc_detail } };
    QStringList out;
    for (const auto &f : all) {
        if (f.second)
            out << QLatin1String(f.first);
    }
    return out;
}

} // namespace permfixture
