#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class LutData;
class QWidget;
class Study;
class VXeventLoop;
class VXsqlite;

// The study's look-up tables as edit checks use them: the exact value of a
// key without a dialog, and the chooser that lets the user pick a row.
// Tables are fetched from the server on first use and kept in the study.
class LutForm : public QObject
{
    Q_OBJECT
public:
    explicit LutForm(QWidget *parent = nullptr);

    void setStudy(Study *s);
    void setSqlDB(VXsqlite *db);

    // The value of the first row whose key equals the text (letter case
    // counts); the default when none matches or the text or value is empty.
    QString getExactValue(const QString &table, const QString &key, const QString &def);
    // The chooser, titled "Ostrella - VXlookup: " and the table; with a mode
    // above 0 it shows the rows whose key begins with the first mode
    // characters of the text (a negative mode: the whole text). Empty when
    // cancelled or the table has no rows.
    QString searchValue(const QString &table, const QString &text, int mode);
    bool isLutExists(const QString &table);

signals:
    void RunLongJob(bool busy);

protected:
    bool event(QEvent *e) override;

private:
    LutData *table(const QString &name);

    QWidget *parentWidget = nullptr;
    QPointer<Study> study;
    QPointer<VXsqlite> sqlDB;
    VXeventLoop *loop = nullptr;
    quint16 expectedId = 0;
    LutData *fetched = nullptr;
    QString fetchName;
};
