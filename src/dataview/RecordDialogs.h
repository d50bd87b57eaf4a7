#pragma once

#include "model/Record.h"
#include "model/Study.h"

// The record dialogs of the Data page as far as the record tree uses them:
// each keeps what it is given and answers through ModalSeam (by its class
// name) or a plain modal run. Their own windows come with the Data page.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class Record;
class RecordTreeItem;
class Study;

// The add-assessment dialog: offers the visits that may still be added.
class VisitForm : public QDialog
{
    Q_OBJECT
public:
    explicit VisitForm(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setPreference(int word) { preference = word; }
    void initForm(const QList<int> &existing) { existingVisits = existing; }
    // The visits chosen (set before an accepted run).
    QList<int> getVisits() const { return chosen; }
    int exec() override;

    QList<int> existingVisits;
    QList<int> chosen;
    int preference = 0;

private:
    QPointer<Study> study;
};

// The save question of a changed page: 1 final, 2 incomplete, 3 pending,
// 4 discard the changes, 5 lost; 0 cancelled.
class SaveForm : public QDialog
{
    Q_OBJECT
public:
    explicit SaveForm(QWidget *parent = nullptr);

    void setRecord(Study *s, Record *r, bool a, bool b, bool c, int p1, int p2, int p3, int p4);
    int getSaveMode() const { return saveMode; }
    int exec() override;

    bool flags[3] = { false, false, false };
    int counts[4] = { 0, 0, 0, 0 };
    int saveMode = 0;

private:
    QPointer<Study> study;
    QPointer<Record> record;
};

// The end-of-list question of a traversal: the next button (1), a new
// patient (2) or the top button (3).
class NextMesg : public QDialog
{
    Q_OBJECT
public:
    explicit NextMesg(Study *study, QWidget *parent = nullptr);

    void setPatient(qint64 id, bool allowNew)
    {
        patient = id;
        newPatient = allowNew;
    }
    void setMesg(const QString &text) { mesg = text; }
    void setTopButtonText(const QString &text) { topText = text; }
    void setNextButtonText(const QString &text) { nextText = text; }
    void setNextButtonEnabled(bool on) { nextEnabled = on; }
    // Answers without showing: the next button when enabled, else the top.
    void setAutoAnswer() { autoAnswer = true; }
    int getRetMode() const { return retMode; }
    int exec() override;

    // The text a test reads of the last question shown or answered.
    static QString lastMesg;
    static QString lastTitle;
    // Test hook: the button the next shown question answers with (1 or 3);
    // 0 shows it.
    static int nextAnswer;

    qint64 patient = -1;
    bool newPatient = false;
    QString mesg;
    QString topText;
    QString nextText;
    bool nextEnabled = true;
    bool autoAnswer = false;
    int retMode = 3;
};

// The start-new-patient dialog of a site.
class AddPatient : public QDialog
{
    Q_OBJECT
public:
    explicit AddPatient(QWidget *parent = nullptr);

    void setStudySite(Study *s, RecordTreeItem *site)
    {
        study = s;
        siteItem = site;
    }
    int exec() override;

    // Test hook: the id the next run accepts (-1: cancel).
    static qint64 nextId;

signals:
    void NewPatientID(RecordTreeItem *site, qint64 id);

private:
    QPointer<Study> study;
    RecordTreeItem *siteItem = nullptr;
};

// Marks a visit lost (0) or unmarks it (1).
class LostVisit : public QDialog
{
    Q_OBJECT
public:
    enum LostMode { MarkLost = 0, UnmarkLost = 1 };
    explicit LostVisit(QWidget *parent = nullptr);

    void setLostMode(LostMode m) { mode = m; }
    void setLevel(int l) { level = l; }
    void setWorkMode(int w) { workMode = w; }
    void setVisitItem(Study *s, RecordTreeItem *visit, bool takeLock);
    QList<int> getChangedPlates() const { return changedPlates; }
    QString getSummary() const { return summary; }
    int exec() override;

    LostMode mode = MarkLost;
    int level = 1;
    int workMode = 0;
    bool takeLock = true;
    RecordTreeItem *visitItem = nullptr;
    QList<int> changedPlates;
    QString summary;

private:
    QPointer<Study> study;
};
