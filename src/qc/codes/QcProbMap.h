#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// Whether the queries of a problem code resolve by themselves when the
// field's value is corrected.
enum QC_AutoResolve { QC_AUTORESOLVE_NO = 0, QC_AUTORESOLVE_YES = 1 };

// The ten built-in code slots. Slot 0 is never a code; it keeps the index of
// the translated labels aligned with this table.
extern const int QC_Problem_ID[10];

// One problem code of the study.
class QcProb
{
public:
    QcProb(int code, const QString &label, QC_AutoResolve resolve, int sort);

    // Only study codes (30 to 99) take a new label or resolve flag; the
    // built-in ones keep theirs.
    void setLabel(const QString &label);
    void setResolve(QC_AutoResolve resolve);
    void setSort(int value) { sort = value; }

    // Trimmed, white space simplified, "|" made "?", first 20 characters.
    static QString cleanLabel(const QString &label);

    int code = 0;
    QString label;
    QC_AutoResolve resolve = QC_AUTORESOLVE_NO;
    // Lower values come first in the study's order.
    int sort = 0;
};

// The study's query problem codes: the nine built-in ones and the study's
// own (30 to 99), each with a label, an auto-resolve flag and a sort value.
// Reads and writes the problem-code lines "code|label|resolve|sort" of the
// server's problem map reply and of a study's problem-code file. Labels
// compare without regard to letter case.
class QcProbMap
{
public:
    QcProbMap();
    ~QcProbMap();
    QcProbMap(const QcProbMap &) = delete;
    QcProbMap &operator=(const QcProbMap &) = delete;

    void clear();
    // The map holds the built-in codes and nothing else.
    void initVXcodes();
    bool insertUserCode(int code, const QString &label, QC_AutoResolve resolve, int sort);
    bool removeUserCode(int code);

    bool isUserCode(int code) const;
    bool isLegal(int code) const;
    bool isDefined(int code) const;
    QcProb *getProblem(int code) const;
    bool isAutoResolve(int code) const;
    // The translated label of a built-in code, the stored one of a study
    // code, "" for an undefined code.
    QString getLabel(int code) const;
    bool hasUserCode() const;

    QcProb *getProblem(const QString &label) const;
    bool isDefined(const QString &label) const;
    int getCode(const QString &label) const;
    bool isUserCode(const QString &label) const;

    // The lists take the page-level codes 21 to 23 only with withPageLevel.
    QList<int> getCodeList(bool withPageLevel) const;
    QString getCodeRange(bool withPageLevel) const;
    int count(bool withPageLevel) const;
    QStringList getLabelList(bool withPageLevel) const;
    QList<QcProb *> getSortedList(bool withPageLevel) const;
    QList<int> getSortedCodeList(bool withPageLevel) const;
    QString getSortedCodeRange(bool withPageLevel) const;
    QStringList getSortedLabelList(bool withPageLevel) const;
    // The codes in the study's order; codes outside it (page-level and
    // undefined ones) come first.
    QList<int> sortCodeList(const QList<int> &codes) const;
    // The study's field-level codes in its order, without the given ones.
    QList<int> exceptCodeList(const QList<int> &codes) const;

    // "1~3,5": runs of consecutive codes joined, in the given order.
    static QString toRangeString(const QList<int> &codes);
    // "Missing(1), Inconsistent(3)" for the codes below 100 of a range text.
    QString codesToLabels(const QString &rangeText) const;

    // Adds the lines of the stream to the codes held; errorString() tells
    // what was refused or converted.
    void load(QTextStream &in);
    // One line's fields: true when the line was taken, warnings included.
    bool load(const QString &code, const QString &label, const QString &resolve, const QString &sort);
    bool read(const QString &fileName);
    bool isValid();
    QByteArray data();
    bool save(const QString &fileName);

    // The messages of the last load, read, save or validity check, one a line.
    QString errorString() const { return errors; }

private:
    void addMessage(const QString &message);
    int builtInCode(const QString &label) const;

    QString errors;
    // Ascending by code, one record a code.
    QList<QcProb *> problems;
    QStringList builtInLabels;
};
