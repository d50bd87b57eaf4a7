#pragma once

#include "ui_ViewSelect.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QListWidgetItem;
class Study;
class ViewDataList;

// The views of the open study the user may see: the List tab picks one to
// select by, the view definition dialog opens, starts or deletes one. The
// dialog only shows the collection it is given; it never changes it.
class ViewSelect : public QDialog, public Ui::ViewSelect
{
    Q_OBJECT
public:
    enum ViewSelectMode { SelectByView = 0, DefineViews = 1, ListViews = 2 };

    explicit ViewSelect(QWidget *parent = nullptr);

    void setStudy(Study *study, int mode);
    // Lists the views the user may see (in the definition mode only those the
    // user owns), "New View" first when allowNew, and returns the row count.
    int setViewDataList(ViewDataList *list, bool allowNew, int plate);
    QStringList entries() const;
    int exec() override;

signals:
    void ViewSelected(const QString &text);
    void ViewDeleted(const QString &text);

public slots:
    void slotOkBtn();
    void slotDeleteBtn();
    void slotCancelBtn();
    void slotEnableDelete(int row);
    void slotViewSelected(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Study> study;
    ViewDataList *viewList = nullptr;
    ViewSelectMode mode = SelectByView;
    bool allowNew = false;
    QList<int> moduleIds;
};
