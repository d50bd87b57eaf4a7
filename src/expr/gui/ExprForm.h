#pragma once

#include "ui_ExprForm.h"

#include <QDialog>
#include <QPointer>

class ExprListSource;
class ExprTableSource;
class FieldData;
class Study;
class VXeditMenu;

// The modal editor in which the user writes the expression of a record
// selection or a search. It lists the plate's fields with their variable
// names, the codes of the selected coded field, the operators and the
// built-in functions; a click, Space, Return or Enter on an entry appends it
// to the text. It does not check the text: callers compile it after OK.
class ExprForm : public QDialog, public Ui::ExprForm
{
    Q_OBJECT
public:
    explicit ExprForm(QWidget *parent);

    void setListData(ExprListSource *list, int flags);
    void setTable(ExprTableSource *view);
    void setStudy(Study *study);
    void setExpression(const QString &text);
    QString getExpression() const;
    void populateFields();
    QString typeName(const FieldData *data) const;
    void clearFieldTable();
    void clearCodeTable();

    // Runs modally unless a test queued an answer for "ExprForm".
    int exec() override;

public slots:
    void slotOk();
    void slotReset();
    void slotCancel();
    void slotSetFunction();
    void slotSetVariable();
    void slotSetSymbol();
    void slotSetCode();
    void slotPopulateCodes();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendPiece(const QString &piece);

    QPointer<Study> study;
    VXeditMenu *editMenu = nullptr;
    ExprTableSource *table = nullptr;
    int listFlags = 0;
    bool listMode = false;
    ExprListSource *listData = nullptr;
};
