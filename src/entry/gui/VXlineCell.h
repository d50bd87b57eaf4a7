#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXcellEdit.h"

#include <QLineEdit>

class FieldData;
class VXeditMenu;

// The single-line editor of a list or import-grid cell; every change goes
// straight into its column's value.
class VXlineCell : public VXcellEdit<QLineEdit>
{
    Q_OBJECT
public:
    explicit VXlineCell(QWidget *parent);
    ~VXlineCell() override;

    void setFieldData(FieldData *fd);
    QString getValue() const;
    void setValue(const QString &text);

public slots:
    void slotValueChanged();

protected:
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};
