#pragma once

#include <QTabWidget>

class VXtabBar;

// A tab widget on the shared tab bar that passes on its AboutToChange.
class VXtabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit VXtabWidget(QWidget *parent = nullptr);
    VXtabBar *vxTabBar() const { return bar; }

signals:
    void AboutToChange(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VXtabBar *bar;
};
