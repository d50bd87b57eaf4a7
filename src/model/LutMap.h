#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTextStream;

enum LUT_Match { LUT_MATCH_ALL = 0, LUT_MATCH_ANY = 1, LUT_MATCH_ONLY = 2 };

// One lookup table: entry lines of a key and further "|" columns, with a
// column model, a narrowing filter and a key match.
class LutData : public QObject
{
    Q_OBJECT
public:
    explicit LutData(const QString &name);

    void clear();
    void load(QTextStream &stream);
    int numRows() const;
    int numCols() const;
    int maxKeyWidth() const { return keyWidth; }
    QString getHeader(int column) const { return headers.value(column); }
    QString getHeaderDesc(int column) const;
    QString getRecord(int row) const;
    QString cell(int row, int column) const;
    int applyFilter(const QList<int> &columns, const QString &text, LUT_Match mode);
    void clearFilter();
    QString getMatchValue(const QString &key) const;
    QString getName() const { return name; }

    QString name;
    QStringList rows;
    QStringList headers;
    QStringList headerDescs;
    QList<int> searchColumns;
    QList<int> resultColumns;
    QList<int> filterA;
    QList<int> filterB;
    QList<int> *filter = &filterA;
    bool filtered = false;
    int keyWidth = 8;
    int columnMode = 0;

private:
    int rowIndex(int visibleRow) const;
    QString cellOf(const QString &line, int column) const;
};

// The study's lookup tables by name; the map owns them.
class LutMap
{
public:
    LutMap() = default;
    ~LutMap() { clear(); }
    LutMap(const LutMap &) = delete;
    LutMap &operator=(const LutMap &) = delete;

    void addLutData(LutData *table);
    LutData *getLutData(const QString &name) const { return tables.value(name, nullptr); }
    void clear();

    QHash<QString, LutData *> tables;
};
