#pragma once

#include "ui_LutForm.h"

#include "model/LutMap.h"
#include "util/LutSetting.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

class LutTable;
class QTextStream;
class Study;
class VXeventLoop;
class VXsqlite;

// The lookup-table chooser: the modal dialog in which the user picks a row
// of one of the open study's lookup tables (searching and filtering it by
// terms in chosen columns), and the service through which other code looks
// a value up by key, or a key by value, without a dialog. A table is
// fetched from the server at its first use by any chooser of the study and
// then kept in the study's cache until the study reloads its tables; each
// chooser makes one grid per table and keeps it.
class LutForm : public QDialog, public Ui::LutForm
{
    Q_OBJECT
public:
    explicit LutForm(QWidget *parent = nullptr);
    ~LutForm() override;

    void setStudy(Study *s);
    void setSqlDB(VXsqlite *db);

    // The user's pick: the return columns of the chosen row joined by "|"
    // (else its column 1, or column 0 of a single-column table); empty when
    // cancelled or the table has no rows. A length above 0 searches the
    // text's first characters as one term, below 0 the whole text as one
    // term, 0 the text's terms.
    QString searchValue(const QString &table, const QString &text, int length);
    // The value of the first row whose key equals the key ignoring case;
    // the default when none does.
    QString getExactValue(const QString &table, const QString &key, const QString &def);
    // The key of the first row whose column 1 equals the value exactly.
    QString searchKey(const QString &table, const QString &value);
    // Makes the table current; its number of rows, 0 when it is not available.
    int load(const QString &table);
    // Whether the table had rows when this chooser last took its state.
    bool isLutExists(const QString &table) const { return knownLuts.value(table, false); }

    bool requestLut(const QString &table);
    void setCurrentLut(const QString &table, bool reload);
    void buildLut(QTextStream &stream);

    // The field table and the search (the chooser's own search and filter).
    void populateSelTable();
    void clearSelTable();
    void doSearch(const QString &text, int startRow, int startColumn, bool interactive);

    LutTable *grid() const { return currentTable; }
    QList<int> searchColumns() const { return searchFields; }

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &message);
    void RunLongJob(bool busy);

public slots:
    // Loads the match preference, then runs the dialog: 1 accepted. A
    // test's queued answer through the modal seam presses OK (1) or
    // Cancel (0).
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotFind();
    void slotFindNext();
    void slotEnableFind();
    void slotRequestError(const QString &message);
    void slotSaveSelTableState();
    void slotUpdateSelTable();
    void slotUpdateSearchField(int row, int column);
    void slotDoFilter();
    void slotResetFilter();
    void slotShowAllFields();
    void slotRefresh();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Fetches the table when the cache lacks it; true when a request was made.
    bool fetchIfMissing(const QString &table);
    // The table's known state: taken at its first use, and again whenever a
    // use had to fetch it (after the study reloaded its tables).
    void noteKnown(const QString &table, bool fetched);
    // The trimmed search text, the marks saved; false when there is
    // nothing to search.
    bool searchable(QString &text);
    int selectedMode() const;
    void showMode(int mode);
    void reportError(const QString &text);

    QPointer<Study> study;
    QPointer<VXsqlite> sqlDB;
    LutTable *currentTable = nullptr;
    VXeventLoop *waitLoop = nullptr;
    LutSetting setting { QString() };
    QString lutName;
    int valueLength = -1;
    unsigned int selState = 0;
    QList<int> searchFields;
    QHash<QString, bool> knownLuts;
};
