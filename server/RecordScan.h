#pragma once

#include "HttpMessage.h"
#include "Store.h"

#include <QList>

#include <functional>

// A pass over rows of the store for a reply (a search), made a slice of a
// few milliseconds at a time so that the other connections are served
// between the slices. The row step and the closing step carry what they
// read (the rights, the criteria) with them: the session may change or end
// while the pass goes on.
class RecordScan : public ReplyWork
{
public:
    using RowStep = std::function<void(const Store::Row &)>;
    using Finish = std::function<void(HttpReply &)>;

    RecordScan(QList<Store::Row> rows, RowStep row, Finish finish);

    bool step(HttpReply &reply) override;

    // The longest a slice runs before the others have their turn.
    static constexpr int sliceMs = 5;

private:
    QList<Store::Row> rows;
    qsizetype next = 0;
    RowStep rowStep;
    Finish finishStep;
};
