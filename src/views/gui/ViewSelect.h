#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QListWidget;
class Study;
class ViewDataList;

// The view chooser of the List tab: the study's views of the listing's
// kind, each shown as its name and, when it has one, " - " and its
// description; a chosen view is announced by ViewSelected.
class ViewSelect : public QDialog
{
    Q_OBJECT
public:
    explicit ViewSelect(QWidget *parent = nullptr);

    void setStudy(Study *study, int mode);
    // Lists the views (module views only with module; all when plate is 0,
    // else the views of that plate) and returns how many it lists.
    int setViewDataList(ViewDataList *views, bool module, int plate);
    QStringList entries() const;
    int exec() override;

signals:
    void ViewSelected(const QString &text);

private:
    void choose();

    QPointer<Study> study;
    int selectMode = 0;
    QListWidget *list;
};
