#pragma once

// A small study for the main window's property pages, help windows and
// exports: default styles, the key fields, and plates whose fields are set
// up on their module fields (the placed references read them from there).

#include "../model/ModelFixture.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"

#include <memory>

namespace appwins {

// A module field without a style: its type, style name and every setting
// are its own.
inline Field *field(Module *m, const QString &name, Field::Field_Type type, const QString &styleName)
{
    Field *f = new Field(m, true, false);
    f->type = type;
    f->styleName = styleName;
    f->name = name + QStringLiteral("Alias");
    f->shortName = name;
    f->desc = name + QStringLiteral(" description");
    return f;
}

struct StudyFixture
{
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;

    StudyFixture()
    {
        db = std::make_unique<DB>();
        db->host = QStringLiteral("localhost:4443");
        db->userName = QStringLiteral("anna");
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        study->addDefaultStyles();
    }

    // A plate with the two key fields, then the module's fields with the
    // given number of boxes each.
    Plate *plate(unsigned number, const QString &description)
    {
        Plate *p = fixture::plate(*study, number);
        p->description = description;
        fixture::place(fixture::keyModule(*study, QStringLiteral("K%1").arg(number)), p, 20);
        return p;
    }

    Module *module(const QString &name) { return fixture::module(*study, name); }
};

// The demo study the main-window tests open, made anew: user "anna" on a
// connection that never connects, a current set-up, auto-logout after 10
// minutes at most 60, and the Data, Queries, Reasons and Status views.
inline void resetDemoStudy(std::unique_ptr<DB> &db, std::unique_ptr<Study> &study, EdcUserPerm *&perm)
{
    study.reset();
    db = std::make_unique<DB>();
    db->host = QStringLiteral("localhost:4443");
    db->userName = QStringLiteral("anna");
    study = std::make_unique<Study>(db.get());
    study->setNumberName(254, QStringLiteral("Demo"));
    study->setupVersionCurrent = true;
    study->autoLogoutDefault = 10;
    study->autoLogoutMax = 60;
    perm = study->getUserPerm();
    perm->data_tab = perm->query_tab = perm->reason_tab = perm->status_tab = true;
}

} // namespace appwins
