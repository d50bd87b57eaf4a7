#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXfieldEditor.h"

#include <QComboBox>
#include <QPainterPath>

class FieldWidget;

// The drop-down editor of a choice field that has a single box on the page.
// Its items are the labels of the field's codes; the wheel never changes the
// selection and a missing-value code shows as no text.
class VXcomboWidget : public VXfieldEditor<QComboBox>
{
    Q_OBJECT
public:
    VXcomboWidget(QWidget *parent, const QString &name, bool blinded);
    ~VXcomboWidget() override;

    // Places the widget and builds the arrow for its size (hides QWidget's).
    void setGeometry(const QRect &r);

    bool isUserEditable() const;
    void setFieldColor(ColorCode code, bool now);
    void advanceToNextField();

    QPainterPath arrow_path;
    bool user_editable = true;

signals:
    void MoveFocus(int direction);
    void DrawFocus(const QColor &color);
    void RemoveFocus();
    void DeleteMissingValue();
    void SetLastMissingValue();

protected:
    void movePageFocus() override { emit MoveFocus(0); }
    void removePageFocus() override { emit RemoveFocus(); }
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

};
