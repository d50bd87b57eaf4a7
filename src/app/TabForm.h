#pragma once

#include "ui_TabForm.h"

#include <QWidget>

class BatchEditForm;
class DataForm;
class EdcMenu;
class FaxForm;
class HistoryForm;
class ListForm;
class MediaManager;
class PatientForm;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class QueryForm;
class ReportForm;
class RsnForm;
class StatusForm;
class StudyForm;
class VXtabBar;

// The central widget of an open study: the eleven view pages in a stack at
// their view indexes, a tab bar (kept hidden by the main window) and the
// media cache the fax, data and list pages share.
class TabForm : public QWidget, public Ui::TabForm
{
    Q_OBJECT
public:
    TabForm(EdcMenu *menu, QWidget *parent);

    VXtabBar *getTabBar() const { return tabBar; }
    int tabCount() const;
    int currentIndex() const;
    // An index not below the tab count changes nothing.
    void setCurrentIndex(int index);
    QWidget *widgetAt(int index) const;
    void deleteMedia();
    MediaManager *media() const { return mediaManager; }

public slots:
    void slotAboutToChange(int index);

private:
    void setupTabs();

    MediaManager *mediaManager = nullptr;
    VXtabBar *tabBar = nullptr;
    StudyForm *studyForm = nullptr;
    PatientForm *patientForm = nullptr;
    DataForm *dataForm = nullptr;
    QueryForm *queryForm = nullptr;
    RsnForm *rsnForm = nullptr;
    FaxForm *faxForm = nullptr;
    ReportForm *reportForm = nullptr;
    StatusForm *statusForm = nullptr;
    ListForm *listForm = nullptr;
    BatchEditForm *batchEditForm = nullptr;
    HistoryForm *historyForm = nullptr;
    EdcMenu *edcMenu;
};
