/*
 * Builds the whole colour legend in its constructor: a grid with a coloured box and a translated
 * description per field state, and below it an OK button that accepts the modal dialog.
 */
#include "dataview/ColorForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ColorForm::ColorForm(QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Ostrella")
                                                                      : QCoreApplication::applicationName();
    setWindowTitle(app + tr(" - Color Coding"));
    auto *grid = new QGridLayout(this);
    // QT_TR_NOOP marks the texts for translation while the table stays plain data; tr looks them
    // up when the rows are built.
    const struct
    {
        QColor color;
        const char *text;
    } states[] = {
        { Qt::white, QT_TR_NOOP("Field holds a value") },
        { Qt::yellow, QT_TR_NOOP("Field has an open query") },
        { QColor(255, 128, 0), QT_TR_NOOP("Field has a reason for change") },
        { Qt::red, QT_TR_NOOP("Field value is outside its legal range") },
        { Qt::lightGray, QT_TR_NOOP("Field cannot be changed") },
    };
    int row = 0;
    for (const auto &s : states) {
        auto *swatch = new QLabel(this);
        swatch->setFixedSize(32, 18);
        // A plain label does not paint its Window colour, so without this the box would stay
        // uncoloured.
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, s.color);
        swatch->setPalette(p);
        swatch->setFrameShape(QFrame::Box);
        grid->addWidget(swatch, row, 0);
        grid->addWidget(new QLabel(tr(s.text), this), row++, 1);
    }
    auto *ok = new QPushButton(tr("&OK"), this);
    ok->setDefault(true);
    // After the five states row is 5, so the button sits below them across both columns.
    grid->addWidget(ok, row, 0, 1, 2, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
