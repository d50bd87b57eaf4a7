#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"

// The study and its request list sit below the connection and know it by
// name only: the steps that need it whole (holding it guarded, reaching it,
// reading its reply events and cancelling through it) are written here.

ReqList::ReqList(DB *connection)
    : db(connection)
{ }

void ReqList::cancelReq()
{
    for (unsigned short id : std::as_const(*this)) {
        if (!db)
            break;
        db->cancel_request(id);
    }
    clear();
}

void Study::holdConnection(DB *connection)
{
    db = connection;
    if (!connection)
        return;
    dateTime.setTimeDiff(connection->timeDiff);
    connect(connection, &DB::disconnected, this, &Study::slotLostConnection);
}

DB *Study::getDB() const
{
    return db.data();
}

StudyConnection *Study::connection() const
{
    return db.data();
}

bool Study::readReply(QEvent *e, StudyReply &reply)
{
    if (e->type() != DBEvent::EventType)
        return false;
    const auto *ev = static_cast<const DBEvent *>(e);
    reply.requestId = ev->requestId;
    reply.contentType = ev->contentType;
    reply.status = ev->status;
    reply.message = ev->message;
    reply.body = ev->bodyBytes();
    return true;
}
