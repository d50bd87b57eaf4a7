/*
 * Builds a modal legend window that pairs colour boxes with explanations of the field states. The
 * constructor creates the widgets with setupUi() first, because initColor() and the button
 * connection use them. Closing the window does not count towards quitting the application.
 */
#include "dataview/legend/ColorForm.h"

#include "entry/gui/EdcColor.h"

ColorForm::ColorForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Color Coding"));
    initColor();
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &ColorForm::slotOk);
}

void ColorForm::initColor()
{
    const EdcColor &colors = fieldColor();
    QPalette pal = palette();
    // Captures pal by reference, so each box gets its own copy of the palette while changes to pal
    // carry over to later calls.
    const auto paint = [&pal](QLabel *box, const QColor &color) {
        pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
        box->setPalette(pal);
        box->setAutoFillBackground(true);
    };
    paint(c_blank, colors.color(1));
    n_blank->setText(tr("Optional and blank value"));
    paint(c_rslv, colors.color(5));
    n_rslv->setText(tr("Resolved query, approved query or reason, missing value code"));
    paint(c_unrslv, colors.color(4));
    n_unrslv->setText(tr("Outstanding query, rejected query or reason"));
    paint(c_pending, colors.color(2));
    n_pending->setText(tr("Pending query or reason"));
    paint(c_illegal, colors.color(3));
    n_illegal->setText(tr("Illegal value, required but blank value, missing value code in essential field"));
    paint(c_white, Qt::white);
    // White text is set just before the last box, so only the black one gets it.
    pal.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::white));
    paint(c_black, Qt::black);
    n_normal->setText(tr("Legal value"));
    c_desc->setText(tr("<b>Field color coding used in Ostrella:</b>"));
}

void ColorForm::slotOk()
{
    accept();
}
