#pragma once

#include "entry/EntryTypes.h"
#include "expr/gui/ExprForm.h"
#include "model/Study.h"

#include <QDialog>
#include <QPointer>

class ModData;
class ModTable;
class Study;
class VXeditMenu;

// The Expression Editor of the module listing: the module's columns as
// variables, the codes of the chosen column, the operators and the
// functions; a pick is appended to the expression text.
class ModExprForm : public QDialog, public Ui::ExprForm
{
    Q_OBJECT
public:
    explicit ModExprForm(QWidget *parent);

    void setTable(ModTable *t);
    void setModData(ModData *data, int preference);
    void setPreference(int word) { preference = word; }
    void setStudy(Study *s) { study = s; }
    void populateFields();
    void setExpression(const QString &text);
    QString getExpression() const;
    void clearFieldTable();
    void clearCodeTable();
    QString typeName(EDC_FieldType type) const;
    int exec() override;

public slots:
    void slotOk();
    void slotCancel();
    void slotReset();
    void slotSetVariable();
    void slotSetSymbol();
    void slotSetCode();
    void slotSetFunction();
    void slotPopulateCodes();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendPiece(const QString &piece);

    QPointer<Study> study;
    VXeditMenu *editMenu = nullptr;
    ModTable *table = nullptr;
    int preference = 0;
    bool dataMode = false;
    ModData *modData = nullptr;
};
