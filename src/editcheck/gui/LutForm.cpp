#include "editcheck/gui/LutForm.h"

#include "model/LutMap.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/VXsqlite.h"
#include "widgets/LookForm.h"

#include <QTextStream>
#include <QWidget>

LutForm::LutForm(QWidget *parent)
    : QObject(parent)
    , parentWidget(parent)
{ }

void LutForm::setStudy(Study *s)
{
    study = s;
}

void LutForm::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
}

bool LutForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->requestId != expectedId)
        return true;
    if (ev->status == 200) {
        QByteArray bytes = ev->bodyBytes();
        QTextStream in(&bytes, QIODevice::ReadOnly);
        fetched = new LutData(fetchName);
        fetched->load(in);
    }
    loop->slotQuit(ev->status);
    return true;
}

LutData *LutForm::table(const QString &name)
{
    if (!study || name.isEmpty())
        return nullptr;
    if (LutData *t = study->lutMap.getLutData(name))
        return t;
    DB *db = study->getDB();
    if (!db || !db->connected)
        return nullptr;
    if (!loop) {
        loop = new VXeventLoop(this);
        loop->setDB(db);
    }
    fetched = nullptr;
    fetchName = name;
    emit RunLongJob(true);
    expectedId = db->getLUT(this, name, false, QString());
    loop->exec(QEventLoop::ExcludeUserInputEvents, true);
    emit RunLongJob(false);
    if (!fetched)
        return nullptr;
    study->lutMap.addLutData(fetched);
    return study->lutMap.getLutData(name);
}

bool LutForm::isLutExists(const QString &name)
{
    return table(name) != nullptr;
}

QString LutForm::getExactValue(const QString &name, const QString &key, const QString &def)
{
    LutData *t = table(name);
    if (!t || key.isEmpty())
        return def;
    const QString value = t->getMatchValue(key);
    return value.isEmpty() ? def : value;
}

QString LutForm::searchValue(const QString &name, const QString &text, int mode)
{
    LutData *t = table(name);
    if (!t || t->rows.isEmpty())
        return QString();
    const QString prefix = text.isEmpty() ? QString() : (mode > 0 ? text.left(mode) : text);
    LookForm chooser(parentWidget, false);
    chooser.setWindowTitle(QStringLiteral("Ostrella - VXlookup: ") + name);
    QStringList rows;
    for (const QString &row : t->rows) {
        const QString key = row.section(QLatin1Char('|'), 0, 0);
        if (!prefix.isEmpty() && !key.startsWith(prefix))
            continue;
        const QString rest = row.section(QLatin1Char('|'), 1);
        rows << (rest.isEmpty() ? key : key + QStringLiteral(" - ") + rest);
    }
    chooser.addValueList(rows, false);
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = chooser.getValue();
    const QString key = chosen.section(QStringLiteral(" - "), 0, 0);
    const QString value = t->getMatchValue(key);
    return value.isEmpty() ? chosen : value;
}
