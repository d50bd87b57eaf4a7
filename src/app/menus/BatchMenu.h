/*
 * Declares the batch view's menu set together with the labels and row numbers of its File menu.
 * Owners of the view listen to the signals, which the public slots emit when a row is chosen, and
 * steer the rows through the setters. The label array and the enum describe the same rows and have
 * to be changed together.
 */
#pragma once

#include "app/menus/MenuLabels.h"
#include "app/menus/ViewMenuSet.h"

// The position of a label is the row number in EDC_BatchFileMenu: "Re&load" is row 0 and "E&xit"
// row 14. The macro only marks the text for translation; the lookup happens at run time. Being
// inline, the array has one definition however many sources include this header.
inline constexpr const char *EDC_BatchFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&load"),
    QT_TRANSLATE_NOOP("QCoreApplication", "New Control File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Open Control File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Close Control File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Control File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Add Log Files..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Clear Log Files..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Batch Log As XML..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Batch Log As HTML..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Batch Log As PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Print Batch Log..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

// Values count up from 0 without gaps, so the last entry, 15, equals the number of labels. A new
// row has to be inserted at the same place here and in the label array.
// BatchMenu::setShowLogMenu() also needs the control-file rows to stay together.
enum EDC_BatchFileMenu {
    EDC_BatchFileReload,
    EDC_BatchFileNewCtl,
    EDC_BatchFileOpenCtl,
    EDC_BatchFileCloseCtl,
    EDC_BatchFileSaveCtl,
    EDC_BatchFileOpenLog,
    EDC_BatchFileClearLog,
    EDC_BatchFileExportXML,
    EDC_BatchFileExportHTML,
    EDC_BatchFileSaveLogPDF,
    EDC_BatchFilePrintLog,
    EDC_BatchFilePreference,
    EDC_BatchFilePassword,
    EDC_BatchFileCloseStudy,
    EDC_BatchFileExit,
    EDC_BatchFileMenu_COUNT
};

// The menus of the Batch Edits view: File (control files or batch logs, and
// the Reload submenu for users with the reload right), View and Help.
class BatchMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit BatchMenu(QMenuBar *bar);
    ~BatchMenu() override;

    // The constructor already calls this when it is given a bar.
    void setupMenus();

    // Each showing asks the study's rights anew whether Reload is offered.
    void setMenuVisible(bool visible) override;
    // 10, 11 and any index out of range check "&Batch Edits".
    void setCurrentView(int viewIndex) override;

    void setEnableSaveCtl(bool on);
    void setEnableCloseCtl(bool on);
    void setEnableClearLog(bool on);
    void setEnableExportLog(bool xml, bool html);
    void setEnablePrintLog(bool pdf, bool print);
    // The log rows or the control-file rows.
    void setShowLogMenu(bool logs);
    // Shows or hides the Reload submenu with the separator under it.
    void setReloadVisible(bool on);
    // Stores the mode for later queries; it neither changes a row nor emits a signal.
    void setReloadMode(EDC_BatchFileReloadMenu mode) { reloadMode = mode; }
    EDC_BatchFileReloadMenu currentReloadMode() const { return reloadMode; }

    // Null until setupMenus() has run, as with the submenu below.
    const BarMenu *fileMenu() const { return fileBar; }
    QMenu *reloadMenu() const { return reloadSub; }
    const QList<QAction *> &reloadRows() const { return reloadActions; }

signals:
    void FileReloadLut();
    // The slot behind the Reload submenu's EDC_BatchReloadEc row sends false; slotFileReloadEcT()
    // sends true.
    void FileReloadEc(bool trace);
    void FileReloadTraceEC();
    void FileNewCtl();
    void FileOpenCtl();
    void FileCloseCtl();
    void FileSaveCtl();
    void FileOpenLog();
    void FileClearLog();
    void FileExportXML();
    void FileExportHTML();
    void FileSaveLogPDF();
    void FilePrintLog();

public slots:
    void slotFileReloadLut() { emit FileReloadLut(); }
    void slotFileReloadEcP() { emit FileReloadEc(false); }
    void slotFileReloadEcT() { emit FileReloadEc(true); }
    void slotFileReloadTraceEC() { emit FileReloadTraceEC(); }
    void slotFileNewCtl() { emit FileNewCtl(); }
    void slotFileOpenCtl() { emit FileOpenCtl(); }
    void slotFileCloseCtl() { emit FileCloseCtl(); }
    void slotFileSaveCtl() { emit FileSaveCtl(); }
    void slotFileOpenLog() { emit FileOpenLog(); }
    void slotFileClearLog() { emit FileClearLog(); }
    void slotFileExportXML() { emit FileExportXML(); }
    void slotFileExportHTML() { emit FileExportHTML(); }
    void slotFileSaveLogPDF() { emit FileSaveLogPDF(); }
    void slotFilePrintLog() { emit FilePrintLog(); }
    void slotBatchView(QAction *action) { slotViewMenu(action); }

private:
    BarMenu *fileBar = nullptr;
    QMenu *reloadSub = nullptr;
    // Empty until the submenu is filled, then indexed by EDC_BatchFileReloadMenu.
    QList<QAction *> reloadActions;
    EDC_BatchFileReloadMenu reloadMode = EDC_BatchReloadLut;
};
