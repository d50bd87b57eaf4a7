#include "tasks/EdcTask.h"

#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QPdfWriter>
#include <QTextDocument>

EdcTask::EdcTask(Study *s)
    : study(s)
    , eventLoop(new VXeventLoop(this))
{
    if (s)
        eventLoop->setDB(s->getDB());
    connect(this, &EdcTask::RequestProcessed, eventLoop, &VXeventLoop::slotQuit);
}

EdcTask::~EdcTask()
{
    batchKeys.clear();
}

bool EdcTask::requestSubmitPDF(const QByteArray &data, const QString &name)
{
    requestErrorText.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        requestErrorText = tr("Not connected");
        return false;
    }
    if (data.isEmpty())
        return false;
    expectedId = db->submitPDF(this, qCompress(data), name, true);
    // The caller shows its own progress window while the upload waits.
    eventLoop->setBusyCursor(false);
    const int status = eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    eventLoop->setBusyCursor(true);
    return status == 200;
}

QByteArray EdcTask::batchKeysBody(const QString &ids, const QString &visits, const QString &plates,
    const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
    const QString &sites)
{
    QByteArray body;
    const auto line = [&body](const char *keyword, const QString &value) {
        if (!value.isEmpty() && value != QLatin1String("*"))
            body += QByteArray(keyword) + ' ' + value.toUtf8() + "\r\n";
    };
    if (!ids.isEmpty() && ids != QLatin1String("*"))
        line("pids", ids);
    else
        line("centers", sites);
    line("visits", visits);
    line("plates", plates);
    line("statuses", statuses);
    line("validations", validations);
    line("creations", creations);
    line("modifications", modifications);
    body += "type data\r\n";
    return body;
}

bool EdcTask::requestKeysByBatch(const QString &ids, const QString &visits, const QString &plates,
    const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
    const QStringList &sortFields, const QString &sites)
{
    batchKeys.clear();
    batchPids.clear();
    batchEcNames = sortFields;
    requestErrorText.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        requestErrorText = tr("Not connected");
        return false;
    }
    expectedId = db->getRecordsByFields(
        this, batchKeysBody(ids, visits, plates, validations, statuses, creations, modifications, sites));
    const int status = eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    return status == 200 || status == 404;
}

void EdcTask::buildKeysByBatch(const QByteArray &body)
{
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.count(QLatin1Char('|')) < 2)
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        bool okId = false, okVisit = false, okPlate = false;
        auto *key = new RecKey;
        key->id = f.value(0).trimmed().toLongLong(&okId);
        key->visit = f.value(1).trimmed().toInt(&okVisit);
        key->plate = f.value(2).trimmed().toInt(&okPlate);
        if (!okId || !okVisit || !okPlate) {
            delete key;
            continue;
        }
        key->img = f.value(3).trimmed();
        batchKeys.keys.append(key);
        if (!batchPids.contains(quint64(key->id)))
            batchPids.append(quint64(key->id));
    }
}

bool EdcTask::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->requestId != expectedId)
        return true;
    if (ev->status != 200)
        requestErrorText = ev->message;
    else if (ev->contentType != QLatin1String("vessaro/submitpdf"))
        buildKeysByBatch(ev->bodyBytes());
    emit RequestProcessed(ev->status);
    return true;
}

bool EdcTask::isTaskSetAvailable() const
{
    return selectMode != 0 && recordCount > 0;
}

namespace {
QString taskSetText(const EdcTask *task)
{
    return EdcTask::tr("Task set of study %1: %2 records")
        .arg(task->study ? task->study->getName() : QString())
        .arg(task->recordCount);
}
} // namespace

bool EdcTask::printTaskSet()
{
    if (!isTaskSetAvailable())
        return false;
    QTextDocument doc;
    doc.setPlainText(taskSetText(this));
    return printDocument(QApplication::activeWindow(), &doc);
}

bool EdcTask::saveTaskSet()
{
    if (!isTaskSetAvailable())
        return false;
    const QString title = QStringLiteral("Ostrella - Save Task Set As PDF");
    const QString name = getSaveFileName(nullptr, title, QString(), QStringLiteral("PDF File (*.pdf)"));
    if (name.isEmpty())
        return false;
    QString error;
    if (!isFileWritable(name, error, true)) {
        MesgForm::critical(QApplication::activeWindow(), title, error + QStringLiteral("<br>") + name.toHtmlEscaped());
        return false;
    }
    QPdfWriter writer(name);
    QTextDocument doc;
    doc.setPlainText(taskSetText(this));
    doc.print(&writer);
    return true;
}

void EdcTask::showTaskInstruction()
{
    if (selectMode != 3 || !instructionWin)
        return;
    instructionWin->showNormal();
    instructionWin->raise();
}
