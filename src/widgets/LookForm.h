#pragma once

#include "ui_LookForm.h"

#include <QDialog>
#include <QStringList>

class QTableWidgetItem;

// The picker of coded values: lines "number - label" go in; a single choice
// comes back in the same form (or as the label alone when the list has no
// numbers), several choices as the numbers joined by ",".
class LookForm : public QDialog, public Ui::LookForm
{
    Q_OBJECT
public:
    explicit LookForm(QWidget *parent = nullptr, bool multi = false);

    // When false, applying a single value whose number is a range or a list
    // leaves the picker open.
    bool closeOnRange;

    void addValue(const QString &value, bool resize = true);
    void addValueList(const QStringList &values, bool sort = true);
    void setHorizontalHeaderLabels(const QStringList &labels);
    void setHorizontalHeaderToolTip(const QString &tip);
    int count() const;
    void clear();
    QString getValue();
    QString getValueList() const;

    // Test hook: the next exec() of a LookForm returns this at once (1 applies
    // the current choice first, as OK does).
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    virtual void show();
    void slotApply();
    void slotClose();
    void slotItemDoubleClicked(QTableWidgetItem *item);
    void slotSortByColumn(int column);

signals:
    void ValueSelected(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList defaultHeadings() const;
    void prepare();

    int seqCounter;
    bool sortDescending;
    bool multiSelect;
    bool rangeChosen;
};
