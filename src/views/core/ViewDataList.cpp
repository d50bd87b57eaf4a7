/*
 * Turns saved view lines into records and back, and keeps the records by name. load reads the
 * lines, the ViewData constructor cuts each into fields and trailers, and addViewData files the
 * result; getRecords and getRecordString lead back to text. A view in the hash belongs to the
 * list, so deleting it or loading again leaves earlier pointers to it dangling.
 */
#include "views/core/ViewDataList.h"

#include "model/WireText.h"
#include "util/SavedListLines.h"

#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

ViewData::ViewData()
{
    while (fields.size() < FieldCount)
        fields.append(QString());
}

ViewData::ViewData(const QString &line)
{
    QString rest = line;
    // The MQC trailer ends the line and the criteria trailer ends where it
    // begins; a trailer word at the very start is field text.
    const qsizetype mqcAt = rest.indexOf(QLatin1String("VX_MQC="));
    // The flag is cut off first because criteria takes everything left up to the end; otherwise
    // getRecordString would write the flag twice. Without this trailer mqc keeps its default of 1.
    if (mqcAt >= 1) {
        mqc = rest.mid(mqcAt).section(QLatin1Char('='), 1).toInt();
        rest.truncate(mqcAt);
    }
    const qsizetype critAt = rest.indexOf(QLatin1String("VX_CRITERIA="));
    if (critAt >= 1) {
        criteria = rest.mid(critAt);
        rest.truncate(critAt);
    }
    const QStringList parts = rest.split(QLatin1Char('|'));
    // Splitting comes before unescaping, so an escaped bar stays inside its field. A short line is
    // filled up with empty fields.
    for (int i = 0; i < FieldCount; ++i)
        fields.append(WireText::unescape(parts.value(i)));
    // A line of 31 parts puts parts 29 and 30 (counted from 0) back into field 28, bars included.
    for (qsizetype i = FieldCount; i < parts.size(); ++i)
        fields[FieldCount - 1] += QLatin1Char('|') + WireText::unescape(parts.at(i));
}

QString ViewData::getRecordString() const
{
    // A "|" or line break that reached a field never splits the line.
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out.append(WireText::escape(f));
    QString line = out.join(QLatin1Char('|')) + criteria;
    if (mqc >= 2)
        line += QStringLiteral("VX_MQC=%1").arg(mqc);
    return line;
}

void ViewData::setPltList(const QString &list)
{
    // With "1-5M2" in the field, a new list "7" gives "7M2"; without an "M" it gives "7M", whose
    // code reads as 0.
    const QString &f = fields.at(22);
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    fields[22] = list + QLatin1Char('M') + (m < 0 ? QString() : f.mid(m + 1));
}

int ViewData::get_DV_spec() const
{
    const QString &f = fields.at(22);
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    return m < 0 ? 0 : f.mid(m + 1).toInt();
}

void ViewData::set_DV_spec(int code)
{
    fields[22] = getPltList() + QLatin1Char('M') + QString::number(code);
}

bool ViewData::ownView(const QString &login, const QStringList &roles) const
{
    return grantsByLoginOrRole(fields.value(8), fields.value(7), login, roles);
}

bool ViewData::useView(const QString &login, const QStringList &roles) const
{
    return grantsByLoginOrRole(fields.value(6), fields.value(5), login, roles);
}

bool ViewDataList::addViewData(ViewData *view)
{
    if (!view || views.contains(view->getName()))
        return false;
    views.insert(view->getName(), view);
    return true;
}

bool ViewDataList::deleteViewData(const QString &name)
{
    ViewData *view = views.take(name);
    if (!view)
        return false;
    delete view;
    return true;
}

void ViewDataList::clear()
{
    qDeleteAll(views);
    views.clear();
}

bool ViewDataList::load(QTextStream &stream)
{
    clear();
    for (const QString &line : readSavedListLines(stream)) {
        auto *view = new ViewData(line);
        // A refused view still belongs to the caller, so a repeated name is freed here.
        if (!addViewData(view))
            delete view;
    }
    return true;
}

QList<ViewData *> ViewDataList::getRecords() const
{
    QList<ViewData *> out = views.values();
    std::sort(out.begin(), out.end(), [](const ViewData *a, const ViewData *b) { return a->getName() < b->getName(); });
    return out;
}
