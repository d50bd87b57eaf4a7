#pragma once

// A Reasons view over a small study built in memory: plates 1 and 2 and the
// query report plate 501, three fields on plate 1 (numbers 1 to 3, the
// third blinded), sites 1 and 3 and a two-visit map. Its site requests are
// answered from a script, without a server.

#include "app/menus/RsnMenu.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "qc/gui/RsnForm.h"
#include "widgets/VXtreeWidget.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QTextStream>

#include <memory>

namespace rsnfixture {

// A reason line as the server lists it; `field` is the plate field's
// number (the line carries it plus 2, the record position less 2).
inline QString line(int status, qint64 pid, int visit, int plate, int field, const QString &text = QStringLiteral("ok"))
{
    return QStringLiteral("%1|1|0|254|%2|%3|%4|%5|0|%6|jo 26/04/01 09:00:00|jo 26/04/02 09:00:00|")
        .arg(status)
        .arg(plate)
        .arg(visit)
        .arg(pid)
        .arg(field + 2)
        .arg(text);
}

// The record position of plate field n, as items' keys hold it.
inline int position(int field)
{
    return field + 4;
}

// Rights on every page; `blinded` gives the right to blinded fields.
inline void grant(Study &study, bool blinded, const QString &tabs = QStringLiteral("1-31"))
{
    delete study.userPerm;
    study.userPerm = new EdcUserPerm(&study, QStringLiteral("monitor"));
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
        "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
        "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
        "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
        "<BLINDEDVAR>%1</BLINDEDVAR><OSTTABS>%2</OSTTABS><TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                            .arg(blinded ? 1 : 0)
                            .arg(tabs);
    QString error;
    int code = 0;
    study.getUserPerm()->loadXml(xml.toUtf8(), false, error, code);
    study.visitMap.setEdcUserPerm(study.userPerm);
    study.centers.setEdcUserPerm(study.userPerm);
}

inline Field *addField(Plate *plate, int number, const QString &desc, Field::Hidden_Type hidden = Field::HIDDEN_NO)
{
    auto *f = new Field(plate, true);
    f->number = unsigned(number);
    f->desc = desc;
    f->hidden = hidden;
    plate->fieldList.append(f);
    return f;
}

// The sites (unless the study has its own), the visit map and the
// connection flag of the view's study.
inline void setUp(Study &study, DB &db, bool sites = true)
{
    db.host = QStringLiteral("localhost");
    db.userName = QStringLiteral("monitor");
    db.connected = true;
    study.db = &db;
    if (sites) {
        QString centers = QStringLiteral("1|NF|North||||||||1001 1999\n3|RC|River||||||||3001 3999\n");
        QTextStream c(&centers);
        study.centers.load(c);
    }
    study.visitMap.setEdcUserPerm(study.userPerm);
    QString visits = QStringLiteral("0|X|Screening|||||1\n1|B|Baseline|||||1,2\n");
    QTextStream v(&visits);
    study.visitMap.load(v);
}

// The view whose site requests the test answers: each request is answered
// with `status` and the lines (compressed unless `raw`).
class ScriptedRsnForm : public RsnForm
{
public:
    using RsnForm::RsnForm;

    int status = 200;
    QStringList lines;
    bool raw = false;
    QList<int> asked;

protected:
    quint16 sendReasonsRequest(DB *, int site) override
    {
        asked.append(site);
        auto *reply = new DBEvent(this, QStringLiteral("reasons"));
        reply->requestId = ++lastId;
        reply->contentType = QStringLiteral("vessaro/reasons");
        reply->status = status;
        const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
        reply->body.write(raw ? text : qCompress(text));
        QCoreApplication::postEvent(this, reply);
        return lastId;
    }

private:
    quint16 lastId = 0;
};

struct Bench
{
    DB db;
    Study study { nullptr };
    Plate *plate1 = nullptr;
    QMenuBar bar;
    RsnMenu *menu = new RsnMenu(&bar);
    std::unique_ptr<ScriptedRsnForm> form;

    explicit Bench(bool blindedRight = false)
    {
        study.setNumberName(254, QStringLiteral("Demo"));
        plate1 = new Plate(&study);
        plate1->number = 1;
        plate1->description = QStringLiteral("Vitals");
        addField(plate1, 1, QStringLiteral("Weight"));
        addField(plate1, 2, QStringLiteral("Height"));
        addField(plate1, 3, QStringLiteral("Arm"), Field::HIDDEN_YES);
        auto *plate2 = new Plate(&study);
        plate2->number = 2;
        auto *report = new Plate(&study);
        report->number = 501;
        grant(study, blindedRight);
        setUp(study, db);
        form = std::make_unique<ScriptedRsnForm>(menu);
        form->resize(700, 500);
        form->setStudy(&study, nullptr);
    }

    QTreeWidgetItem *site(int i) const { return form->tree()->topLevelItem(i); }

    // Opens the site at index i with the reply lines.
    bool open(int i, const QStringList &reply, int status = 200)
    {
        form->status = status;
        form->lines = reply;
        form->slotAboutToExpand(site(i));
        return form->openSiteItem() == site(i);
    }

    // The shown items' patient ids, in tree order.
    QStringList shown() const
    {
        QStringList out;
        QTreeWidgetItem *s = form->openSiteItem();
        for (int i = 0; s && i < s->childCount(); ++i) {
            if (!s->child(i)->isHidden())
                out << s->child(i)->text(RsnForm::ColPatient);
        }
        return out;
    }
};

} // namespace rsnfixture
