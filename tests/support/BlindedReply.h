#pragma once

// A reply to 1001's baseline vital signs (1001/1/2) as a server may send
// it to any reader: the stored page with the missing-value code ".U" in
// the masked weight and the hidden systolic pressure, and a query and a
// rejected reason on each. The record indexes of the two fields come from
// the open study. Header only.

#include "VxServerProcess.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QList>
#include <QStringList>

namespace ost {

// The record indexes of the masked weight and the hidden systolic
// pressure; empty when the study lacks one of them or it is not blinded.
inline QList<unsigned int> blindedVitals(Study &study)
{
    QList<unsigned int> out;
    Plate *plate = study.getPlate(2);
    for (const char *alias : { "Weight", "SystolicBP" }) {
        const Field *f = plate ? plate->findField(QString::fromLatin1(alias), false) : nullptr;
        if (!f || f->getHidden() == Field::HIDDEN_NO)
            return {};
        out.append(f->getNumber(true));
    }
    return out;
}

// The reply's lines; empty when the server holds no such page.
inline QByteArray blindedVitalsReply(const VxServerProcess &server, const QList<unsigned int> &blinded)
{
    const QByteArray stored = server.storedPage("id=1001&plate=2&visit=1");
    QStringList line = QString::fromUtf8(stored.left(stored.indexOf('\n'))).split(QLatin1Char('|'));
    if (blinded.isEmpty() || line.value(0) != QLatin1String("d") || line.size() < 10)
        return QByteArray();
    for (unsigned int index : blinded)
        line[int(index) + 1] = QStringLiteral(".U");
    QByteArray body = line.join(QLatin1Char('|')).toUtf8() + '\n';
    for (unsigned int index : blinded) {
        const QByteArray field = QByteArray::number(index - 2);
        body += "q|1|1|0000/0000000|254|2|1|1001|" + field
            + "|1||||Field|300|3|1|Out of range||monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\n";
        body += "r|2|1|0000/0000000|254|2|1|1001|" + field
            + "|OTH|In pounds|siteuser 26/11/05 11:00:00|siteuser 26/11/05 11:00:00|\n";
    }
    return body;
}

} // namespace ost
