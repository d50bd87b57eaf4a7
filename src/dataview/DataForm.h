#pragma once

#include "app/ViewPage.h"

#include <QList>

class MediaManager;
// The Data view. Until it is built it keeps only what the main window saves and restores.
class DataForm : public ViewPage
{
    Q_OBJECT
public:
    DataForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int workingSite() const { return site; }
    QString currentRecord() const { return record; }
    bool isUnsavedRecord() const { return unsaved; }
    int getTraverseMode() const { return traverse; }
    int getBinderState() const { return binderState; }
    bool saveOnExit() override { return !keepChanges; }

    // Opens a page and field; until the view is built it only notes the keys
    // and answers gotoAnswer.
    bool gotoField(int s, qint64 id, int visit, int plate, int field, int code, bool create)
    {
        lastGoto = { qint64(s), id, visit, plate, field, code, create ? 1 : 0 };
        return gotoAnswer;
    }
    bool gotoPatient(int, qint64) { return gotoAnswer; }
    bool gotoVisit(int, qint64, int) { return gotoAnswer; }
    bool gotoQuery(int, qint64) { return gotoAnswer; }
    void clearReturnPage() { }
    void openReturnPage() { }
    void ensureFocusVisible() { }
    void setReturnToListView(bool on) { returnToList = on; }
    void setFaxPageInUse(qint64 id, int visit, int plate) { faxPageInUse = { id, visit, plate }; }
    void closeSite() { }
    void setSwitchFaxViewBtnVisible(bool) { }
    // The query problem code chosen in the view's problem-code chooser.
    int getCurrentProbCode() const { return currentProbCode; }

    QList<qint64> lastGoto;
    QList<qint64> faxPageInUse;
    bool gotoAnswer = true;
    bool returnToList = false;
    int site = 0;
    QString record;
    bool unsaved = false;
    bool keepChanges = false;
    int traverse = 0;
    int binderState = 0;
    int currentProbCode = 0;
};
