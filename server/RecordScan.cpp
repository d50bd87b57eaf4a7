#include "RecordScan.h"

#include <QElapsedTimer>

RecordScan::RecordScan(QList<Store::Row> all, RowStep row, Finish finish)
    : rows(std::move(all))
    , rowStep(std::move(row))
    , finishStep(std::move(finish))
{ }

bool RecordScan::step(HttpReply &reply)
{
    QElapsedTimer slice;
    slice.start();
    while (next < rows.size()) {
        rowStep(rows.at(next++));
        // The clock is read every few rows: a row costs far less.
        if (next % 16 == 0 && slice.elapsed() >= sliceMs)
            return false;
    }
    rows.clear();
    finishStep(reply);
    return true;
}
