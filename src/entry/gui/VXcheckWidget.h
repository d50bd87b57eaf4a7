#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXfieldEditor.h"

#include <QCheckBox>
#include <QPainterPath>

class FieldWidget;
class VXframeWidget;

// A check box: alone the editor of a check field, one per printed box in the
// group of a choice field. It handles the pointer, the space bar, digits and
// arrow keys itself, ahead of the platform check box, so the platform's own
// toggling never happens.
class VXcheckWidget : public VXfieldEditor<QCheckBox>
{
    Q_OBJECT
public:
    VXcheckWidget(QWidget *parent, const QString &name, int index, bool blinded);
    ~VXcheckWidget() override;

    void createCheckMark();
    void toggleChoice(int i);
    void drawFrame();
    void eraseFrame();
    void setFrameHidden(bool hidden);

    bool isUserEditable() const;
    void setFieldColor(ColorCode code, bool now);
    void advanceToNextField();

    QPainterPath mark_path;
    bool user_editable = true;
    bool in_choice = false;
    int index;
    VXframeWidget *frame = nullptr;

signals:
    void ChoiceToggled(int index, bool checked);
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
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool keyPress(QKeyEvent *e);
    bool mousePress(QMouseEvent *e);
    void advance();
    bool carriesMissing() const;
    QList<VXcheckWidget *> fieldBoxes() const;
};
