#pragma once

#include "widgets/LookForm.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class Study;

// The sign-off level entries of the fax dialogs: each level 1 to 7 the user
// may sign off at as "N - label" (the number alone without a label); with
// none of them but level 0, the one entry for level 0.
QStringList faxSignOffItems(const Study *study);
// The number before " - " of an entry; 0 for an empty text.
int faxLevelOfItem(const QString &item);

// The plates the user may see, as "NNN - description" rows in text order:
// the pick list of the fax dialogs' plate lookups.
QStringList faxPlateLookupRows(const Study *study);
// Shows a pick list of rows, titled "Ostrella" and the topic, beside a field
// and hands each picked row to the receiver's slot.
template <class Receiver>
void runFaxLookup(QWidget *parent, QWidget *field, const QStringList &rows, const QString &topic, Receiver *receiver,
    void (Receiver::*picked)(const QString &))
{
    LookForm look(parent, true);
    look.addValueList(rows, true);
    look.setWindowTitle(QStringLiteral("Ostrella") + topic);
    look.move(field->mapToGlobal(QPoint(field->width(), 0)));
    QObject::connect(&look, &LookForm::ValueSelected, receiver, picked);
    look.exec();
}
