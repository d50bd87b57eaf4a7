/*
 * Loads and stores a single text in a table's Key 0 row; table and column names are pasted into
 * the SQL, and only the saved text is bound.
 */
#include "util/HistoryRow.h"

QString HistoryRow::readRow(const QString &table, const QString &column) const
{
    QList<G_Record *> rows;
    QString text;
    if (sqlDB->execSQL(QStringLiteral("SELECT %1 FROM %2 WHERE Key=0").arg(column, table))
        && sqlDB->getRowData(rows) == 1 && rows.first()->count() > 0)
        text = rows.first()->at(0).toString();
    // Frees the fetched records on every path, also when the count is not 1.
    qDeleteAll(rows);
    return text;
}

void HistoryRow::saveRow(const QString &table, const QString &column, const QString &text) const
{
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, text));
    sqlDB->putData(QStringLiteral("INSERT OR REPLACE INTO %1 (Key, %2) VALUES (0, :v1)").arg(table, column),
        QList<G_Record *> { &row });
}
