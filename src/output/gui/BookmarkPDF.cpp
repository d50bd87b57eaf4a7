#include "output/gui/BookmarkPDF.h"

#include "tasks/EdcTask.h"
#include "tasks/TaskTree.h"

#include "model/Study.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {
int cancelAt = 0;
} // namespace

void BookmarkPDF::setCancelAt(int package)
{
    cancelAt = package;
}

BookmarkPDF::BookmarkPDF(Study *s)
    : study(s)
{ }

BookmarkPDF::~BookmarkPDF()
{
    if (output.isOpen())
        output.close();
}

bool BookmarkPDF::init(const QString &, const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &packageTitle, const QString &, const QString &, int, int, bool)
{
    errorText.clear();
    if (!study) {
        errorText = tr("Error: no study is open");
        return false;
    }
    title = packageTitle;
    return true;
}

bool BookmarkPDF::init(const QString &outFile, const QString &password, const QString &visitMap, const QString &fileMap,
    const QString &sortMap, const QString &pageMap, const QString &blinds, const QString &packageTitle,
    const QString &header, const QString &footer, int blindMargin, int nesting, bool sortEnabled)
{
    if (!init(password, visitMap, fileMap, sortMap, pageMap, blinds, packageTitle, header, footer, blindMargin, nesting,
            sortEnabled))
        return false;
    return setOutputPdf(outFile);
}

void BookmarkPDF::setRecords(const QStringList &keys)
{
    for (const QString &key : keys) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() >= 3)
            setRecord(parts.at(0).toULongLong(), parts.at(1).toUInt(), parts.at(2).toUInt());
    }
}

void BookmarkPDF::setRecords(EdcTask *task)
{
    if (!task)
        return;
    for (const TaskSite *s : task->getTaskSites())
        for (const TaskPatient *p : s->patients)
            for (const TaskVisit *v : p->visits)
                for (const TaskPlate *pl : v->plates)
                    setRecord(static_cast<unsigned long long>(p->pid), unsigned(pl->plate), unsigned(v->visit));
}

void BookmarkPDF::setRecord(unsigned long long patientId, unsigned int plate, unsigned int visit)
{
    if (study && study->getPlate(plate))
        records.append({ patientId, plate, visit });
}

bool BookmarkPDF::setOutputPdf(const QString &path)
{
    errorText.clear();
    if (output.isOpen())
        output.close();
    output.setFileName(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorText = tr("Error: unable to create file '%1'").arg(path);
        return false;
    }
    return true;
}

int BookmarkPDF::create(bool, bool, bool, bool, bool, bool, bool, qint64 patientId, const QString &, const QString &)
{
    errorText.clear();
    cancelled = false;
    ++packagesDone;
    if (!output.isOpen() || records.isEmpty()) {
        errorText = tr("package not created.");
        return 0;
    }
    int pages = 0;
    {
        QPdfWriter writer(&output);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setTitle(title.isEmpty() ? QStringLiteral("ID %1").arg(patientId) : title);
        QPainter painter(&writer);
        for (const Key &k : std::as_const(records)) {
            if (pages > 0)
                writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height() / 10), Qt::AlignCenter,
                tr("ID %1  Visit %2  Plate %3").arg(k.id).arg(k.visit).arg(k.plate));
            ++pages;
        }
        painter.end();
    }
    output.close();
    if (cancelAt > 0 && packagesDone == cancelAt)
        cancelled = true;
    return pages;
}

void BookmarkPDF::keyClear()
{
    records.clear();
}

void BookmarkPDF::setPackageDone()
{
    if (output.isOpen())
        output.close();
}
