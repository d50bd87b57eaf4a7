#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXcellEdit.h"

#include <QTextEdit>

class FieldData;
class VXeditMenu;

// The multi-line editor of a list or import-grid cell. It keeps the column's
// maximum length with a beep; in the import grid Return ends the edit.
class VXtextCell : public VXcellEdit<QTextEdit>
{
    Q_OBJECT
public:
    explicit VXtextCell(QWidget *parent);
    ~VXtextCell() override;

    void setFieldData(FieldData *fd);
    QString getValue() const;
    void setValue(const QString &text);

    int max_length = 0;

signals:
    void TextDoubleClicked();
    void ReturnKeyPressed(QWidget *cell);

public slots:
    void slotValueChanged();
    void slotCheckLength();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
