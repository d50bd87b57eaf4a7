#pragma once

#include <QHeaderView>
#include <QPixmap>
#include <QRect>

// The problem-code table's horizontal header. With drawSpecial on it draws
// the "All" switch into the label column's title: "QC Problem", a check
// box and "All"; a press on the box toggles it.
class ProbHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    ProbHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setDrawSpecial(bool on, bool checked);
    // Shows the switch as the table stands, without a signal.
    void showChecked(bool on);
    // The least width of the label column that shows the whole switch.
    int switchWidth() const;
    bool isChecked() const { return checked; }
    bool isDrawSpecial() const { return drawSpecial; }
    // The switch's check box as last painted; invalid before.
    QRect iconRect() const { return boxRect; }

    // The 16 x 16 check-box images of the switch.
    static QPixmap checkBoxImage(bool checked);

signals:
    void Toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect boxRect;
    bool checked = true;
    bool drawSpecial = false;
};
