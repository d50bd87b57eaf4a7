#pragma once

#include "entry/EdcWork.h"
#include "entry/EntryTypes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class Study;
class Plate;
class Field;
class FieldWidget;
struct TrigData;

// The plate canvas: one field widget per field of a plate drawn over the
// page image, and the page's focus bookkeeping (the current editor, the
// forward move with its skip jump, the fields still to re-enter in double
// entry). Until the record view is built it holds what field entry and the
// edit checks use of it.
class DataWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DataWidget(QWidget *parent = nullptr);
    ~DataWidget() override;

    // The plate whose fields drawFields() makes.
    void setPlate(Study *study, Plate *plate);
    Plate *getPlate() const { return plate; }
    Study *getStudy() const { return study; }

    // The field widget at a page index (0-based), null past the end.
    FieldWidget *getFieldWidget(int index) const;
    int fieldCount() const { return int(fields.size()); }
    // The widget of the field at a record position, null when none.
    FieldWidget *findFieldWidget(int position) const;

    FieldWidget *newFieldWidget(Field *field);
    void drawFields(bool accessBlinded);
    void initPlate(const QString &image, bool keepViewMode, bool resetMode);
    void switchBackground();
    void updateAutoExpandSize(int bottom);

    // Double data entry: the fields still to re-enter.
    void setDdeFields(const QList<FieldWidget *> &list) { dde_fields = list; }
    QList<FieldWidget *> getDdeFields() const { return dde_fields; }
    void removeDdeField(FieldWidget *w);

    // Clears a field's edit-check illegal mark (both marks, or the
    // leave-illegal permission only) and tells the page a value changed.
    void ecResetFieldIllegal(FieldWidget *w, bool both, bool leaveIllegal);
    // Marks the field at a record position illegal (entry check) or allowed
    // to be left illegal (exit check); false when the page has no such field.
    bool ecSetFieldIllegal(int position, bool entryCheck, bool illegal);
    void faxKeyChangedByEc(FieldWidget *w);

    void focusNextField();
    void ecMoveToField(int position, int direction);

    // The editor that has or last had the entry focus.
    QWidget *currentEditor() const { return current_editor; }

    // 0 data page, 1 fax page, 3 batch page.
    int getPageKind() const { return page_kind; }
    void setPageKind(int kind) { page_kind = kind; }
    EDC_Work getWorkMode() const { return work_mode; }
    void setWorkMode(EDC_Work mode) { work_mode = mode; }
    int getSignLevel() const { return sign_level; }
    void setSignLevel(int level) { sign_level = level; }
    bool isLostRecord() const { return lost_record; }
    void setLostRecord(bool on) { lost_record = on; }
    bool hasAccessBlinded() const { return access_blinded; }
    // The trigger-queue entry the page is processed for, null while the
    // user works on it; the entry names the checks that may run.
    TrigData *getTrigData() const { return trig_data; }
    void setTrigData(TrigData *entry) { trig_data = entry; }

public slots:
    void slotMoveFocus(int direction);

signals:
    void ValueChanged(FieldWidget *w);
    // The page as a whole changed (an edit check's assignments, a field's
    // access mode); the page view's handler takes the flag.
    void ValueChanged(bool changed);
    void DeleteMissingValue();
    void SetLastMissingValue(const QString &code);
    void ResolveQueryByReason(FieldWidget *w);
    void FocusOutFirstField();
    void FocusOutLastField();

private:
    // The user may see and enter the field.
    bool isReachable(FieldWidget *w) const;
    bool isProblem(FieldWidget *w) const;
    void moveTo(FieldWidget *w);
    int indexOf(FieldWidget *w) const;

    Study *study = nullptr;
    Plate *plate = nullptr;
    QList<FieldWidget *> fields;
    QList<FieldWidget *> dde_fields;
    QPointer<QWidget> current_editor;
    int page_kind = 0;
    EDC_Work work_mode = EDC_WORK_VIEW;
    int sign_level = 1;
    bool lost_record = true;
    bool access_blinded = false;
    TrigData *trig_data = nullptr;
};
