#pragma once

// The runs of the main window that read their own pages while they run, as
// the monitor starts them: Batch Validate and Batch Sign with what they
// told, the List view's data import in each mode with its log; and what a
// stored page's lines say of its level and its images. Header only.

#include "AttachSteps.h"
#include "TestSupport.h"

#include "app/DEdid.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "widgets/ModalSeam.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QList>
#include <QString>

namespace runsteps {

// Select > Batch Validate of the open patient's open pages (or of the task
// set) to the level; the result's text, empty when the dialog did not offer
// the level or told nothing.
inline QString validated(DEdid &w, int level, bool taskSet = false)
{
    ModalSeam::clear();
    return attachsteps::validateOpenPages(w, level, taskSet) && ModalSeam::lastDialog() == QLatin1String("MesgForm")
        ? ModalSeam::lastText()
        : QString();
}

// Select > Batch Sign of the open patient's signable pages (or of the task
// set) to the level; the report's text, empty when the dialog did not offer
// the level or no report came.
inline QString signedReport(DEdid &w, int level, bool taskSet = false)
{
    ModalSeam::clear();
    return attachsteps::signOpenPages(w, level, taskSet) && ModalSeam::lastDialog() == QLatin1String("DisplayForm")
        ? ModalSeam::lastText()
        : QString();
}

// How the data import saves its rows to the database.
enum class ImportMode { New, Replace, Merge };

// The List view's File > Import Data of the rows into plate 2, the columns
// mapped in order, saved to the database in the mode with the log to a
// file in the folder; the log's text, empty when a step did not come.
inline QString importedLog(DEdid &w, const QString &folder, const QByteArray &rows, ImportMode mode)
{
    const QString log = folder + QStringLiteral("/import.log");
    QFile::remove(log);
    ImpForm *form
        = attachsteps::importUpToSave(w, folder + QStringLiteral("/rows.dat"), rows, log, mode == ImportMode::Replace);
    if (!form)
        return QString();
    if (mode == ImportMode::Merge)
        form->findChild<ImpSave *>()->mergeCk->setChecked(true);
    ModalSeam::clear();
    ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
    ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
    form->slotSaveDataBase();
    if (!ModalSeam::lastText().contains(QLatin1String("Import completed")))
        return QString();
    return QString::fromUtf8(ost::fileBytes(log));
}

// The level of a stored page's record line, -1 where none.
inline int levelOf(const QByteArray &page)
{
    const QList<QByteArray> f = page.left(page.indexOf('\n')).split('|');
    return f.value(0) == "d" ? f.value(2).toInt() : -1;
}

// The names of a stored page's images, its primary first.
inline QList<QByteArray> imagesOf(const QByteArray &page)
{
    QList<QByteArray> names;
    for (const QByteArray &line : page.split('\n'))
        if (line.startsWith("d|") || line.startsWith("i|"))
            names << line.split('|').value(3);
    return names;
}

} // namespace runsteps
