#pragma once

#include "ui_ViewDefine.h"
#include "views/gui/DefineDialog.h"

#include <QPointer>
#include <QStringList>

class EdcTask;
class FieldForm;
class FindField;
class FindMeta;
class ListData;
class ListDataMap;
class ModData;
class ModDataMap;
class ModFieldForm;
class ModFindField;
class QComboBox;
class Study;
class ViewData;
class ViewDataList;
class ViewSelect;
class VXeditMenu;

// Creates, changes, copies (by saving under a new name) and deletes the
// study's saved views under the study-wide lock of the view lists, sending
// the whole collection on Save, Done and Delete. In import mode it is the
// editor of the view import: it edits only the imported views, never locks
// and sends nothing.
//
// The criteria pages and field choosers it embeds belong to the listing
// windows; the steps that make and ask them are written with the Reports
// page (views/ViewDefinePages.cpp), a floor above the listings.
class ViewDefine : public DefineDialog, public Ui::ViewDefine
{
    Q_OBJECT
public:
    ViewDefine(QWidget *parent, bool embedded);
    ~ViewDefine() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *task);
    void setListDataMap(ListDataMap *map);
    void setModDataMap(ModDataMap *map);
    void setCurrentPlate(int plate);
    void setCurrentModule(int id);
    void setImportList(ViewDataList *list) { importList = list; }

    void populateView(const QString &text);
    bool populateView(ViewData *view);
    bool saveViewData();
    bool isViewChanged() const;
    bool verifyViewFields();
    void clearView();

    QString getName() const;
    QString getDesc() const;
    QString getViewFields() const;
    void setName(const QString &text);
    void setDesc(const QString &text);
    void setViewFields(const QString &text);
    bool getCase() const;
    void setCase(bool on);
    int getPrefer() const;
    void setPrefer(int bits);
    int getTask() const;
    void setTask(int code);
    int getPlate() const;
    bool setPlate(int plate);
    int getModID() const;
    bool setModID(int id);
    bool isModuleView() const;

    ViewSelect *chooser() const { return viewSelect; }
    QComboBox *plateEntries() const { return plateBox; }
    QComboBox *moduleEntries() const { return moduleBox; }

public slots:
    int exec() override;
    void slotClear();
    void slotShowView();
    void slotHideView();
    void slotShowSelect();
    void slotHideSelect();
    void slotSelectView();
    void slotFieldLookup();
    void slotToggleModulePlate(int index);
    void slotPlateChanged();
    void slotModuleChanged();
    void slotViewSelected(const QString &text);
    void slotViewDeleted(const QString &text);
    void slotViewNameChanged();
    void slotEnableSave();
    void slotEnableImpute();
    void slotEnableTask();
    void slotEnableLevel();
    void slotPreferChanged(bool on);
    void slotPreferChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool storeDefinition() override { return saveViewData(); }
    void clearDefinition() override { slotClear(); }
    bool definitionChanged() const override { return isViewChanged(); }
    SavedListEntry entryOfShownDefinition() const override;
    SavedListEntry entryOf(const QString &name) const override;
    void putEntryBack(const SavedListEntry &entry) override;
    // The created and modified stamps of the view shown (none: empty).
    void showStamps(const ViewData *view);

private:
    // The criteria page of the kind chosen: 0 data fields, 1 queries,
    // 2 reasons, 3 module rows.
    int kindPage() const;
    ListData *plateData(int plate) const;
    ModData *moduleData(int id) const;
    static int entryNumber(const QString &entry);
    static bool selectEntry(QComboBox *box, int number, bool byFirstWord);
    static void selectCurrent(QComboBox *box, int number);
    bool selectDefined(QComboBox *box, int number, const QString &undefined);

    // Written with the pages (views/ViewDefinePages.cpp).
    void makePages();
    void pagesSetStudy();
    void pagesSetEdcTask(EdcTask *task);
    void pagesClearSpec();
    void pageSetListData(int page, ListData *data, int prefer);
    void pageSetModData(ModData *data, int prefer);
    bool pagePopulate(int page, ViewData *view);
    bool pageUpdate(int page, ViewData *view);
    bool pageChanged(int page, ViewData *view) const;
    bool pageValidate(int page, bool showMessage, QString &error);
    bool runFieldChooser(bool module, ListData *list, ModData *mod, const QString &fields, QString &chosen);

    ListDataMap *listDataMap = nullptr;
    ModDataMap *modDataMap = nullptr;
    ViewDataList *viewList = nullptr;
    ViewDataList *importList = nullptr;
    ViewSelect *viewSelect = nullptr;
    FieldForm *fieldForm = nullptr;
    ModFieldForm *modFieldForm = nullptr;
    FindField *findField = nullptr;
    FindMeta *findQc = nullptr;
    FindMeta *findRsn = nullptr;
    ModFindField *modFindField = nullptr;
    QComboBox *plateBox = nullptr;
    QComboBox *moduleBox = nullptr;
    // The view shown, null for a new view or none.
    ViewData *vd_ptr = nullptr;
    bool do_resize = false;
    QString viewName;
    // Import mode: the plate or module of the imported view shown is not
    // among the entries, until the user picks one.
    QString unknownEntry;
};
