/*
 * Declares the report view's menu set together with the tables that define its File and Select
 * rows. Each table pairs an array of labels with an enum, and the enum value is the row's index in
 * both the array and the built menu. A chosen row runs a slot here, which passes the choice on as
 * a signal, or a slot inherited from the base class.
 */
#pragma once

#include "app/menus/StatusMenu.h"

// QT_TRANSLATE_NOOP only marks a text for the translation tools, so the array holds the
// untranslated strings. Their order must match EDC_ReportFileMenu.
inline constexpr const char *EDC_ReportFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save As PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save As &HTML..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save As &Text..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Print..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Print Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Email..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&New Study..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

// A new row needs its label at the same position above. Rows from EDC_ReportFileSave to
// EDC_ReportFilePrintTask must stay together, because setupMenus shows or hides them as one range.
enum EDC_ReportFileMenu {
    EDC_ReportFileSave,
    EDC_ReportFileSaveAsHTML,
    EDC_ReportFileSaveAsText,
    EDC_ReportFileSaveTask,
    EDC_ReportFilePrint,
    EDC_ReportFilePrintTask,
    EDC_ReportFileEmail,
    EDC_ReportFilePreference,
    EDC_ReportFilePassword,
    EDC_ReportFileNewLogin,
    EDC_ReportFileCloseStudy,
    EDC_ReportFileExit,
    // Not a row: it stays last so that its value, 12, equals the number of rows, which setupMenus
    // compares with the built menu before connecting.
    EDC_ReportFileMenu_COUNT
};

// Same order as EDC_ReportSelectMenu, so index 2 is the export row in both.
inline constexpr const char *EDC_ReportSelectMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Report List..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Define Report List..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Export Report List to Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Import Report List from Local File..."),
};

enum EDC_ReportSelectMenu {
    EDC_ReportSelectRun,
    EDC_ReportSelectDefine,
    EDC_ReportSelectExport,
    EDC_ReportSelectImport,
    EDC_ReportSelectMenu_COUNT
};

// The menus of the Reports view: File, Edit, View, Select (the report
// lists) and Help.
class ReportMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit ReportMenu(QMenuBar *bar);
    ~ReportMenu() override;

    // The constructor calls this when it has a bar. It creates edit anew, and the destructor
    // deletes only the one held last, so it should run once per object.
    void setupMenus();

    // Also gives "&New Study..." its shortcut while the set is shown.
    void setMenuVisible(bool visible) override;

    // Every row that saves, prints or mails the report.
    void setEnableSave(bool on);
    // Independent of setEnableSave, which leaves the two task-set rows alone.
    void setTaskAvailable(bool on) override;
    // The web client has no local files to export to.
    void setEnableReportSelect(bool on);
    // Defining report lists needs a writable study; the web client never
    // imports them from a local file.
    void setEnableReportDefine(bool on);
    // Null when the set was made without a bar; the set keeps ownership.
    VXeditMenu *editMenu() const { return edit; }

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *selectMenu() const { return selectBar; }

signals:
    void FileSave();
    void FileSaveAsHTML();
    void FileSaveAsText();
    void FilePrint();
    void FileEmail();
    void SelectRunReport();
    void SelectDefineReport();
    void SelectExportReport();
    void SelectImportReport();

public slots:
    // QAction::triggered carries a checked flag; these slots drop it and emit plain signals.
    void slotFileSave() { emit FileSave(); }
    void slotFileSaveAsHTML() { emit FileSaveAsHTML(); }
    void slotFileSaveAsText() { emit FileSaveAsText(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotReportView(QAction *action) { slotViewMenu(action); }
    void slotSelectRunReport() { emit SelectRunReport(); }
    void slotSelectDefineReport() { emit SelectDefineReport(); }
    void slotSelectExportReport() { emit SelectExportReport(); }
    void slotSelectImportReport() { emit SelectImportReport(); }

private:
    BarMenu *fileBar = nullptr;
    BarMenu *selectBar = nullptr;
    // Created in setupMenus and deleted by the destructor.
    VXeditMenu *edit = nullptr;
};
