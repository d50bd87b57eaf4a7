#pragma once

// The key changes of the demo's final QC report (control number 0000118789
// of site 1 and report date 261105) that the key dialogs' road tests make:
// each row gives the dialog only what it types, a site, a report date or a
// page number, and names the keys and the line the server then holds. A
// site or date left empty is the report's own. Header only.

#include "dataview/KeyFormDialog.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTextEdit>

namespace reportkeys {

// The columns site, date, pageNumber, keys and line, and a row for each.
inline void addRows()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("pageNumber");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("page number only") << QString() << QString() << QStringLiteral("2")
                                      << QByteArray("id=118789&visit=2&plate=501")
                                      << QByteArray("|501|2|0000118789|1|261105|");
    QTest::newRow("site only") << QStringLiteral("2") << QString() << QString()
                               << QByteArray("id=218789&visit=1&plate=501")
                               << QByteArray("|501|1|0000218789|2|261105|");
    QTest::newRow("report date only") << QString() << QStringLiteral("261106") << QString()
                                      << QByteArray("id=118790&visit=1&plate=501")
                                      << QByteArray("|501|1|0000118790|1|261106|");
}

// The row's values typed into the key dialog as the user types them, with
// the reason of the change.
inline void typeRow(KeyFormDialog *k, const QString &site, const QString &date, const QString &pageNumber)
{
    if (!site.isEmpty())
        QTest::keyClicks(k->newQcSid, site);
    if (!date.isEmpty())
        QTest::keyClicks(k->newQcRpt, date);
    if (!pageNumber.isEmpty())
        QTest::keyClicks(k->newVnum, pageNumber);
    k->rsnVal->setPlainText(QStringLiteral("report filed under the wrong keys"));
}

} // namespace reportkeys
