#pragma once

#include <QtGlobal>

// The vocabularies several menu sets share. A row's number in its table is
// its identity everywhere: in a set's row list, in the enable setters and in
// the slots. Labels are translated at run time in the context
// "QCoreApplication".

// The View menu: one row per view, "Dashboard" first.
inline constexpr const char *EDC_ViewMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Dashboard"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Info"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Patient"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Fax"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Data"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "R&eports"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&History"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Status"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&List"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Batch Edits"),
};

// The view shortcuts, in the View menu's row order; the Batch Edits view has
// none.
inline constexpr const char *EDC_ViewMenu_KEY[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+1"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+I"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+P"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+F"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+D"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+Q"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+R"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+E"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+H"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+S"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Ctrl+L"),
    "",
};

enum EDC_ViewMenu {
    EDC_ViewDashboard,
    EDC_ViewInfo,
    EDC_ViewPatient,
    EDC_ViewFax,
    EDC_ViewData,
    EDC_ViewQueries,
    EDC_ViewReasons,
    EDC_ViewReports,
    EDC_ViewHistory,
    EDC_ViewStatus,
    EDC_ViewList,
    EDC_ViewBatchEdits,
    EDC_ViewMenu_COUNT
};

inline constexpr const char *EDC_HelpMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Topics"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Color Coding"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Task &Instructions"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Show Roles"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Study Help"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Page Help"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Field Help"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&About Ostrella"),
};

enum EDC_HelpMenu {
    EDC_HelpTopics,
    EDC_HelpColor,
    EDC_HelpTask,
    EDC_HelpRole,
    EDC_HelpStudy,
    EDC_HelpPage,
    EDC_HelpField,
    EDC_HelpAbout,
    EDC_HelpMenu_COUNT
};

// The Save submenu of the data, fax and list views' Page menus.
inline constexpr const char *EDC_ListPageSaveMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Final"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Incomplete"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Pending"),
};

enum EDC_ListPageSaveMenu {
    EDC_PageSaveFinal,
    EDC_PageSaveIncomplete,
    EDC_PageSavePending,
    EDC_ListPageSaveMenu_COUNT
};

// The Reload submenu of the data, fax and batch views' File menus.
inline constexpr const char *EDC_BatchFileReloadMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Lookup Tables"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Edit &Checks"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Trace &Edit Check Execution..."),
};

enum EDC_BatchFileReloadMenu {
    EDC_BatchReloadLut,
    EDC_BatchReloadEc,
    EDC_BatchReloadTraceEc,
    EDC_BatchFileReloadMenu_COUNT
};

// The Data view's Page menu; the List view's Page menu takes the title of
// its Save submenu (row 0) from here.
inline constexpr const char *EDC_DataPageMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Revert to Last Save..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Review &Images..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Change Keys..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete This Page..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Mark Page Lost..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Unmark Page Lost..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Reply to &Page Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Conte&xt"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Show Field Properties"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&List All Outstanding Problems on This Page"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List &History of All Changes on This Page"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List DD&E Status on This Page"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Attach Patient Document..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&GoTo Next Incomplete Page"),
};

// The number of rows of a label table.
template <typename T, int N> constexpr int labelCount(const T (&)[N])
{
    return N;
}
