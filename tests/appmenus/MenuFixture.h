#pragma once

// A study numbered 254 whose user "jo" holds the tab rights given, for the
// menu sets to read.

#include "../login/PermFixture.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <memory>

namespace menufixture {

// The study with its user's connection.
struct TestStudy
{
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;

    Study *get() const { return study.get(); }
};

// The rights on data, queries and reasons of the user's one role.
inline QString standardRights()
{
    return QStringLiteral("<DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
                          "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS><INTERNALQC>2</INTERNALQC>");
}

// tabs: the role's tab list ("*" for all); mode: the reply's study mode.
inline std::unique_ptr<TestStudy> study(
    const QString &tabs, const QString &mode = QStringLiteral("RW"), const QString &rights = standardRights())
{
    auto t = std::make_unique<TestStudy>();
    t->db = std::make_unique<DB>();
    t->db->userName = QStringLiteral("jo");
    t->study = std::make_unique<Study>(t->db.get());
    Study *s = t->study.get();
    s->setNumberName(254, QStringLiteral("Demo"));
    QString error;
    s->getUserPerm()->loadXml(
        permfixture::reply(QStringLiteral("<SUCCESS>yes</SUCCESS><STUDYMODE>") + mode + QStringLiteral("</STUDYMODE>")
            + permfixture::record(QStringLiteral("<NAME>R</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS>"
                                                 "<VISITS>*</VISITS><PLATES>*</PLATES>")
                + rights + QStringLiteral("<OSTTABS>") + tabs + QStringLiteral("</OSTTABS>"))),
        false, error, nullptr);
    return t;
}

// The untranslated labels of a menu's visible rows and separators ("-"),
// the title for a submenu.
inline QStringList shownRows(const QMenu *menu)
{
    QStringList out;
    if (!menu)
        return out;
    for (const QAction *a : menu->actions()) {
        if (!a->isVisible())
            continue;
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

// The same without the separators.
inline QStringList shownLabels(const QMenu *menu)
{
    QStringList out = shownRows(menu);
    out.removeAll(QStringLiteral("-"));
    return out;
}

inline QStringList enabledLabels(const QList<QAction *> &rows)
{
    QStringList out;
    for (QAction *a : rows)
        if (a->isEnabled())
            out << a->text();
    return out;
}

} // namespace menufixture
