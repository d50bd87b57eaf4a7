#include "views/core/ViewDataList.h"

#include <QStringConverter>
#include <QTextStream>

QStringList readSavedListLines(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QStringList out;
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            out.append(text);
    }
    return out;
}

ViewData::ViewData()
    : SavedListRecord(QString())
{
    while (fields.size() < FieldCount)
        fields.append(QString());
}

ViewData::ViewData(const QString &line)
    : SavedListRecord(line)
{
    QString rest = line;
    const qsizetype mqcAt = rest.indexOf(QLatin1String("VX_MQC="));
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
    for (int i = 0; i < FieldCount; ++i)
        fields.append(parts.value(i));
    for (qsizetype i = FieldCount; i < parts.size(); ++i)
        fields[FieldCount - 1] += QLatin1Char('|') + parts.at(i);
}

QString ViewData::getRecordString() const
{
    QString line = fields.join(QLatin1Char('|')) + criteria;
    if (mqc >= 2)
        line += QStringLiteral("VX_MQC=%1").arg(mqc);
    return line;
}

void ViewData::setPltList(const QString &list)
{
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
