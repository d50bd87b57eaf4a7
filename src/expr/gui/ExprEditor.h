#pragma once

#include "entry/EntryTypes.h"
#include "ui_ExprForm.h"

#include <QDialog>
#include <QString>

class VXeditMenu;

// What the record-selection editor and the module listing's editor share:
// the operator and function lists, the look of the four pick tables, and
// the appending of a picked variable, operator, code or function to the
// expression text. Each editor fills the field and code tables itself.
class ExprEditor : public QDialog, public Ui::ExprForm
{
    Q_OBJECT
public:
    void setExpression(const QString &text);
    QString getExpression() const;
    void clearFieldTable();
    void clearCodeTable();

    // Runs modally unless a test queued an answer under the editor's name.
    int exec() override;

public slots:
    void slotOk();
    void slotReset();
    void slotCancel();
    void slotSetFunction();
    void slotSetVariable();
    void slotSetSymbol();
    void slotSetCode();
    virtual void slotPopulateCodes() = 0;
    void slotCustomContextMenuRequested();

protected:
    // The pick tables' look: the record-selection editor draws no grid in
    // its operator, code and function lists and keeps the code rows at a
    // fixed height; the module listing's editor keeps the grid everywhere.
    enum class PickLook { Plain, Ruled };

    // seamName is the name a test queues answers under.
    ExprEditor(QWidget *parent, const QString &seamName, PickLook look);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether a picked code goes in as its quoted label instead of its value.
    virtual bool codesAsLabels() const = 0;

    // The Type column's word for a field type; labels tells whether the
    // codes of a choice or check field are shown as labels.
    static QString typeText(EDC_FieldType type, bool labels);
    void appendPiece(const QString &piece);
    // Appends one unselectable-for-edit row; toolTip, if any, on every cell.
    static void appendRow(QTableWidget *table, const QStringList &cells, const QString &toolTip = QString());
    // Sizes the filled field table and selects its first row.
    void fitFieldTable();
    // Sizes the filled code table and selects its first code.
    void fitCodeTable();

    VXeditMenu *editMenu = nullptr;

private:
    QString seamName;
};
