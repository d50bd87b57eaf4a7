/*
 * Declares a widget that holds one search criterion and reports on it through signals. Most Lookup
 * slots are paired with a Selected slot: the first opens a choice, the second takes the value
 * picked from it. The result of a retrieval stays in public members, so an owner can read the
 * flags, the id list and the error text directly once a signal has arrived.
 */
#pragma once

#include "ui_CriteriaForm.h"

#include <QPointer>
#include <QWidget>

class EdcTask;
class FieldData;
class LookForm;
class QAction;
class QDate;
class QMenu;
class Study;
class VXeditMenu;
struct rl_node;

// One patient criterion of the patient criteria dialog: a plate, a field, a
// condition and a value, narrowed by record status, level and visit. It asks
// the server for the patients whose record meets it and keeps their ids; it
// reads and writes its seven-field text (plate|visits|statuses|levels|field
// position|condition|value) and a readable sentence for task descriptions.
class CriteriaForm : public QWidget, public Ui::CriteriaForm
{
    Q_OBJECT
public:
    CriteriaForm(int number, QWidget *parent, bool retrieveMode);
    ~CriteriaForm() override;

    void setEdcTask(Study *study, EdcTask *task);
    bool setCriteria(const QString &text);
    QString getCriteria() const;
    QString getTaskSpec() const;

    QString getPlate() const;
    int getPlateNumber() const;
    QString getField() const;
    int getFieldNumber() const;
    unsigned getFieldID() const;
    QString getOp() const;
    int getOpCode() const;
    QString getValue() const;
    QString getVisits() const;
    QString getLevels() const;
    QString getStatus() const;

    void setActive(bool active);
    void setMesg(const QString &text, bool error);

    // Has no initialiser here, and neither have editMenu and retrieveMode, so the constructor has
    // to set all three before they are read.
    int criterionNumber;
    bool isComplete = false;
    bool isActive = false;
    bool isRetrieved = false;
    FieldData *fieldData = nullptr;
    // A QPointer turns null by itself when the object it points to is destroyed, so test it before
    // each use; the same holds for edcTask.
    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    VXeditMenu *editMenu;
    // A plain pointer with no automatic release, unlike the QPointers above; null until a list is
    // stored.
    rl_node *pidList = nullptr;
    QString errorText;
    bool retrieveMode;

public slots:
    void slotClear();
    void slotRetrieve();
    void slotEnableRetrieve();
    void slotPlateChanged();
    void slotFieldChanged();
    void slotValueChanged();
    void slotCustomContextMenuRequested();
    void slotStatusLookup();
    void slotStatusSelected(const QString &value);
    void slotLevelLookup();
    void slotLevelSelected(const QString &value);
    void slotVisitLookup();
    void slotVisitSelected(const QString &value);
    void slotPlateLookup();
    void slotPlateValueSelected(const QString &value);
    void slotFieldLookup();
    void slotFieldValueSelected(const QString &value);
    void slotValueLookup();
    void slotCodeSelected(QAction *action);
    void slotCalendarSelected(const QDate &date);

signals:
    // Passes the form itself, so one receiver can serve several criteria and still know which one
    // spoke.
    void Activated(CriteriaForm *criterion);
    void CriteriaChanged(bool complete);
    void CriteriaRetrieved();

protected slots:
    // Takes its arguments in the order of QApplication::focusChanged; either can be null when
    // focus enters or leaves the application.
    void checkActive(QWidget *old, QWidget *now);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void becomeIncomplete();
    void placeLookup(QWidget *dialog, QWidget *button) const;
    QMenu *missingMenu(QMenu *owner, QAction **entry);
    void paintActive();

    // Start out null, as do the lookups below, so a null test tells whether one has been made yet.
    QMenu *calendarMenu = nullptr;
    QAction *calendarMissing = nullptr;
    QMenu *genericMenu = nullptr;
    QAction *genericMissing = nullptr;
    QMenu *codingMenu = nullptr;
    QAction *codingMissing = nullptr;
    LookForm *statusLook = nullptr;
    LookForm *levelLook = nullptr;
    LookForm *visitLook = nullptr;
    LookForm *plateLook = nullptr;
};
