#include "lists/ListData.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"

#include <QObject>

namespace {

// Receives the one reply of a plate's records.
class PlateReply : public QObject
{
public:
    explicit PlateReply(VXeventLoop *waitLoop)
        : loop(waitLoop)
    { }
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        auto *ev = static_cast<DBEvent *>(e);
        body = ev->uncompressedBody();
        loop->slotQuit(ev->status);
        return true;
    }
    VXeventLoop *loop;
    QByteArray body;
};

} // namespace

ListData::ListData(int plateNumber)
    : plate(plateNumber)
{ }

ListData::~ListData()
{
    clear();
}

void ListData::clear()
{
    qDeleteAll(records);
    records.clear();
}

bool ListData::requestRecords()
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    clear();
    VXeventLoop loop(nullptr);
    loop.setDB(db);
    PlateReply reply(&loop);
    db->exportPlate(&reply, unsigned(plate), false);
    if (loop.exec(QEventLoop::ExcludeUserInputEvents, true) != 200)
        return false;
    for (const QByteArray &line : reply.body.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith("d|"))
            records.append(new Record(QByteArrayView(text.constData() + 2, text.size() - 2)));
    }
    return true;
}

Record *ListData::findRecord(qint64 pid, int visit) const
{
    for (Record *r : records)
        if (r->getPatientID() == pid && int(r->getVisitNumber()) == visit)
            return r;
    return nullptr;
}

QList<ListFieldData> ListData::getAllFieldData() const
{
    QList<ListFieldData> out;
    Plate *p = study ? study->getPlate(unsigned(plate)) : nullptr;
    if (!p)
        return out;
    for (Field *f : p->getFieldList(false))
        out.append(ListFieldData { int(f->getNumber(true)), f, f->getDesc() });
    return out;
}

QStringList ListData::getHeaders(bool) const
{
    QStringList out;
    for (const ListFieldData &d : getAllFieldData())
        out.append(d.description);
    return out;
}
