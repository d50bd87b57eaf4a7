#pragma once

#include <QList>

class FieldWidget;
class QPoint;
class VXcheckWidget;

// The check boxes of a choice field in index order. The boxes are children
// of the page canvas; the group only lists them and never deletes one.
class VXchoiceWidget
{
public:
    VXchoiceWidget() = default;
    ~VXchoiceWidget();
    VXchoiceWidget(const VXchoiceWidget &) = delete;
    VXchoiceWidget &operator=(const VXchoiceWidget &) = delete;

    VXcheckWidget *at(int i) const;
    int count() const { return boxes.size(); }
    void append(VXcheckWidget *box) { boxes.append(box); }
    bool hasFocus() const;
    bool containsPoint(const QPoint &global) const;

    QList<VXcheckWidget *> boxes;
    FieldWidget *field_widget = nullptr;
};
