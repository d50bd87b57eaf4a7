#pragma once

// A data-entry page for the field widget and controller tests: the value
// test study of the entry tests (plate 1, missing codes "-1" and "NA"),
// fields placed in boxes on a plate canvas, the record shown on it, and the
// signed-in monitor's rights from the demo study.

#include "EntryFixture.h"

#include "dataview/canvas/DataWidget.h"
#include "editcheck/gui/DdeForm.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "widgets/ModalSeam.h"

#include <QFile>

namespace entrygui {

struct Page
{
    entryfixture::StudyFixture s;
    DataWidget canvas { &s.study };
    std::unique_ptr<Record> record;
    ReasonForm reasons { &s.study };
    DdeForm dde;

    Page()
    {
        QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/perms/monitor.xml"));
        if (f.open(QIODevice::ReadOnly))
            s.setRights(f.readAll());
        canvas.resize(800, 600);
        ModalSeam::clear();
        EDC::setStudy(&s.study);
        EDC::setReasonDialog(&reasons);
        EDC::setDdeDialog(&dde);
    }

    ~Page()
    {
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setReasonDialog(nullptr);
        EDC::setDdeDialog(nullptr);
        EDC::setStudy(nullptr);
        ModalSeam::clear();
    }

    // A field at record position `position` with one box per rectangle.
    Field *field(Field::Field_Type type, unsigned int position, const QList<QRect> &boxes,
        const QString &format = QString(), unsigned int storeLen = 0)
    {
        Field *f = s.field(type, format, storeLen, position);
        f->displayLen = f->storeLen;
        for (const QRect &r : boxes)
            f->addRect(r);
        s.plate->fieldList.append(f);
        return f;
    }

    // Draws the plate's fields and shows the record (the values after the
    // keys, in record positions from 7) in edit mode at a level.
    void open(const QStringList &values, int level = 1, EDC_Work mode = EDC_WORK_MODIFY)
    {
        QStringList line { QStringLiteral("1"), QString::number(level), QStringLiteral("img"), QStringLiteral("254"),
            QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1001") };
        line += values;
        record = std::make_unique<Record>(LocalLine::ofFile(line.join(QLatin1Char('|')) + QLatin1Char('|')));
        canvas.workMode = mode;
        canvas.signLevel = level;
        canvas.drawPlate(int(s.plate->getNumber()), record.get(), true);
        EDC::setWorkMode(mode);
        EDC::setSignLevel(level);
        EDC::setRecord(record.get(), &canvas, false);
        EDC::resetField();
        canvas.initPlate(QString(), true, true);
        for (int i = 0; i < canvas.fieldCount(); ++i) {
            FieldWidget *w = canvas.getFieldWidget(i);
            const QString v = record->getField(unsigned(w->recordPosition()));
            const bool missing = s.study.missingMap.isMissingCode(v);
            w->initDbValue(missing ? QString() : v, missing ? v : QString());
            w->setFieldValue(missing ? QString() : v);
            w->initMemValue(w->fieldValueToSave());
            w->entry_mode = false;
            w->setViewMode(false);
            EDC::evaluateField(w, record.get());
        }
        canvas.show();
    }

    FieldWidget *at(int i) { return canvas.getFieldWidget(i); }
};

} // namespace entrygui
