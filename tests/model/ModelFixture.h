#pragma once

// Small setups built in memory for the model tests: a study with its default
// styles, modules of a few fields, and plates on which instances are placed
// with one box per field.

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QRect>

namespace fixture {

// A module field of the given style, with alias, short name and description
// all set to the name.
inline Field *moduleField(Module *module, const QString &name, const QString &styleName, unsigned int storeLen = 0,
    unsigned int displayLen = 0)
{
    Field *f = new Field(module, true, false);
    if (Field *style = module->study->getStyle(styleName))
        f->setStylePtr(style, false);
    f->name = name;
    f->shortName = name;
    f->desc = name;
    if (storeLen) {
        f->storeLen = storeLen;
        f->displayLen = displayLen ? displayLen : storeLen;
    }
    return f;
}

inline Module *module(Study &study, const QString &name)
{
    Module *m = new Module(&study, true, true);
    m->setName(name);
    return m;
}

// Places an instance of the module on the plate; the references get one
// box each (or `boxes` boxes) in a row at height y, the numbers that follow
// the plate's highest one and new field ids, as the setup gives them.
inline ModuleRef *place(Module *module, Plate *plate, int y = 100, int boxes = 1)
{
    unsigned int next = plate->maxFieldNumber(false) + 1;
    ModuleRef *ref = new ModuleRef(module, plate, true);
    int x = 20;
    for (Field *f : ref->moduleFields) {
        for (int b = 0; b < boxes; ++b) {
            f->addRect(QRect(x, y, 30, 20));
            x += 40;
        }
        f->setNumber(next++);
        f->setID(plate->study->nextFieldID);
    }
    plate->getFieldList(true);
    return ref;
}

// The key fields of a plate that codes the visit in its first field: a visit
// number and a patient id, both valid.
inline Module *keyModule(Study &study, const QString &name = QStringLiteral("KEYS"))
{
    Module *keys = module(study, name);
    Field *visit = moduleField(keys, QStringLiteral("VISIT"), QStringLiteral("SimpleNumber"), 5);
    visit->legal = QStringLiteral("0~65535");
    Field *pid = moduleField(keys, QStringLiteral("PID"), QStringLiteral("SimpleNumber"), 9);
    pid->legal = QStringLiteral("1~999999999");
    return keys;
}

inline Plate *plate(Study &study, unsigned int number, bool barcode = false)
{
    Plate *p = new Plate(&study);
    p->number = number;
    p->sequenceCoded = barcode;
    return p;
}

} // namespace fixture
