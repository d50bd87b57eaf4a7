#pragma once

#include "views/core/ReportData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// A saved view: the 29 "|" fields of its line, the patient-criteria
// trailer (kept whole, "VX_CRITERIA=" included) and the multiple-query
// flag (1 off, 2 "Search Multiple QCs"). Field 2 holds the plate, or "M"
// and the module id of a module view; field 22 the plate list, "M" and the
// data-view search-mode code.
class ViewData
{
public:
    static constexpr int FieldCount = 29;

    ViewData();
    explicit ViewData(const QString &line);

    QString getName() const { return fields.value(0); }
    // The view line: the 29 fields, then the criteria trailer, then
    // "VX_MQC=" and the flag when it is on.
    QString getRecordString() const;

    bool isModViewData() const { return fields.value(2).startsWith(QLatin1Char('M')); }
    int getModID() const { return fields.value(2).mid(1).toInt(); }
    void setModID(int id) { fields[2] = QStringLiteral("M%1").arg(id); }
    void setPlate(int plate) { fields[2] = QString::number(plate); }
    void setPrefer(int bits) { fields[4] = QString::number(bits); }
    void setTask(int code) { fields[12] = QString::number(code); }

    // The plate list before the first "M" of field 22 serves data, query
    // and reason views alike.
    QString getPltList() const { return fields.value(22).section(QLatin1Char('M'), 0, 0); }
    QString getQPltList() const { return getPltList(); }
    QString getRPltList() const { return getPltList(); }
    void setPltList(const QString &list);
    void setQPltList(const QString &list) { setPltList(list); }
    void setRPltList(const QString &list) { setPltList(list); }
    int get_DV_spec() const;
    void set_DV_spec(int code);
    void set_QV_spec(int code) { fields[24] = QString::number(code); }
    void set_RV_spec(int code) { fields[26] = QString::number(code); }

    // Who owns the view (fields 8 and 7) and who may use it (6 and 5).
    bool ownView(const QString &login, const QStringList &roles) const;
    bool useView(const QString &login, const QStringList &roles) const;

    QStringList fields;
    QString criteria;
    int mqc = 1;
};

// The study's views by name; the first line of a name wins. The collection
// owns its views.
class ViewDataList
{
public:
    ViewDataList() = default;
    ~ViewDataList() { clear(); }
    ViewDataList(const ViewDataList &) = delete;
    ViewDataList &operator=(const ViewDataList &) = delete;

    ViewData *getViewData(const QString &name) const { return views.value(name); }
    // Takes the view unless it is null or one of its name is there already.
    bool addViewData(ViewData *view);
    bool deleteViewData(const QString &name);
    void clear();
    bool load(QTextStream &stream);

    int count() const { return int(views.size()); }
    // The views in name order, so a list written twice reads the same.
    QList<ViewData *> getRecords() const;

    QHash<QString, ViewData *> views;
};
