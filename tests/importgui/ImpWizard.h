#pragma once

// The import wizard's first steps as the user takes them. Header only.

#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"

#include <QFile>
#include <QString>
#include <QTimer>

class Study;

namespace impwizard {

// Writes the lines to the file at path, loads them into the plate whose
// choice starts with the text, maps the columns in order and applies the
// map; false when the file or the load fails.
inline bool loadRows(ImpForm &form, Study *study, const QString &path, const QString &choice, const QString &text)
{
    form.setStudy(study);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    f.close();
    ImpFile *step = form.inputFileStep();
    step->fileVal->setText(path);
    step->fldCk->setChecked(false);
    step->pltBox->setCurrentIndex(step->pltBox->findText(choice, Qt::MatchStartsWith));
    QTimer::singleShot(0, step, &ImpFile::slotOK);
    form.slotLoad();
    if (!form.importData())
        return false;
    form.slotMapAll();
    form.slotApply();
    form.clearRunCounters();
    return true;
}

} // namespace impwizard
