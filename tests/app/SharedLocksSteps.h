#pragma once

// The steps the shared-lock road tests take: the second parts of the session
// that lock and let go, the values of a stored page, the request log's
// unlocks of a lock, and the List view's data import of rows. Header only.

#include "AttachSteps.h"

#include "app/DEdid.h"
#include "import/gui/ImpForm.h"
#include "widgets/ModalSeam.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

namespace sharedlocks {

// The second part of the session that locks and lets go.
enum Part { DataImport, CrfImport, BatchValidate, BatchSignOpen, MarkLostOther, TriggerQueue, GateRetake };

// The values of a stored page's record line: its fields after the keys, up
// to its stamps.
inline QList<QByteArray> recordValues(const QByteArray &page)
{
    const QList<QByteArray> fields = page.left(page.indexOf('\n')).trimmed().split('|');
    return fields.size() < 12 ? QList<QByteArray>() : fields.mid(8, fields.size() - 12);
}

// The request log's lines that give back the lock path ("/DEdid?cmd=lock&..."):
// its unlock, and the unlock of every lock of the kind.
inline QStringList unlocksOf(const QByteArray &log, const QString &lockPath)
{
    QString unlock = lockPath;
    unlock.replace(QStringLiteral("cmd=lock"), QStringLiteral("cmd=unlock"));
    QStringList out;
    for (const QByteArray &line : log.split('\n')) {
        const QString l = QString::fromUtf8(line.trimmed());
        if (l == QStringLiteral("GET ") + unlock || l == QStringLiteral("GET /DEdid?cmd=unlock"))
            out << l;
    }
    return out;
}

// The List view's File > Import Data of the rows into plate 2, the columns
// mapped in order, saved to the database in mode New with the log to a
// file; the closing message's text, empty when the wizard did not come.
inline QString importRows(DEdid &w, const QString &folder, const QString &rows)
{
    ImpForm *form = attachsteps::importUpToSave(
        w, folder + QStringLiteral("/rows.dat"), rows.toUtf8(), folder + QStringLiteral("/import.log"));
    if (!form)
        return QString();
    ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
    ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
    form->slotSaveDataBase();
    return ModalSeam::lastDialog() == QLatin1String("MesgForm") ? ModalSeam::lastText() : QString();
}

} // namespace sharedlocks
