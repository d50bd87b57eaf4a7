#pragma once

#include <QComboBox>
#include <QStringList>

// A combo box with one tool tip per item, for the closed box and for the
// items of the open list.
class VXcomboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit VXcomboBox(QWidget *parent = nullptr);

    void setToolTips(const QStringList &tips) { toolTips = tips; }
    const QStringList &getToolTips() const { return toolTips; }
    virtual void setCurrentIndex(int index);
    // The tool tip of an item: its entry of the list, or its own text.
    QString itemToolTip(int index) const;

protected slots:
    void slotChangeTip(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList toolTips;
};
