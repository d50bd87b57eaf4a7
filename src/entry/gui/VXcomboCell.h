#pragma once

#include <QComboBox>

class FieldData;

// The coded-value editor of a list cell: one item per coding, "code: label".
// Made read-only, it snaps back to the value it was given.
class VXcomboCell : public QComboBox
{
    Q_OBJECT
public:
    explicit VXcomboCell(QWidget *parent);
    ~VXcomboCell() override;

    void setFieldData(FieldData *fd) { field_data = fd; }
    QString getValue() const;
    void setValue(const QString &text);
    bool isUserEditable() const;
    void setUserEditable(bool on);

    int current_index = 0;
    bool user_editable = true;
    FieldData *field_data = nullptr;

public slots:
    void slotRevertValue(int index);
    void slotValueChanged();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool revert_connected = false;
};
