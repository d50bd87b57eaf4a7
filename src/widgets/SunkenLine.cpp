/*
 * Builds a sunken horizontal frame under the given parent and gives it an object name.
 */
#include "widgets/SunkenLine.h"

#include <QFrame>

QFrame *sunkenLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
