/*
 * Shows a small waiting dialog with a row of six squares that light up one after another. exec()
 * starts a timer and then blocks in the dialog's own event loop; each tick moves dotIndex on and
 * recolours the squares, and close() stops the timer before it closes the dialog. The close button
 * and the keyed slot both end in close(), the latter only when its key equals the one given to
 * setKey().
 */
#include "media/gui/BusyForm.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A red cross on a transparent ground, for the close button.
const char *const o_red_x_xpm[] = {
    "16 16 2 1",
    "  c None",
    "x c #db0000",
    "                ",
    "                ",
    "  xx        xx  ",
    "  xxx      xxx  ",
    "   xxx    xxx   ",
    "    xxx  xxx    ",
    "     xxxxxx     ",
    "      xxxx      ",
    "      xxxx      ",
    "     xxxxxx     ",
    "    xxx  xxx    ",
    "   xxx    xxx   ",
    "  xxx      xxx  ",
    "  xx        xx  ",
    "                ",
    "                ",
};

const QColor dotGrey(204, 204, 204);
const QColor dotLit(153, 255, 255);

// Sets the colour in all three groups, so it does not change when the window loses the focus or is
// disabled.
QPalette withColour(QPalette pal, QPalette::ColorRole role, const QColor &colour)
{
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setColor(group, role, colour);
    return pal;
}

} // namespace

BusyForm::BusyForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , updateTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BusyForm"));
    setWindowTitle(tr("Loading"));
    resize(263, 88);
    setMinimumSize(226, 88);
    setMaximumSize(300, 90);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(4);
    outer->setContentsMargins(8, 8, 8, 8);
    busyFm = new QFrame(this);
    busyFm->setObjectName(QStringLiteral("busyFm"));
    busyFm->setFrameShape(QFrame::Box);
    busyFm->setFrameShadow(QFrame::Plain);
    busyFm->setLineWidth(2);
    outer->addWidget(busyFm);
    auto *inner = new QVBoxLayout(busyFm);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(4);
    inner->setContentsMargins(10, 6, 10, 10);

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    top->setSpacing(0);
    closeBtn = new QToolButton(busyFm);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setFixedSize(20, 20);
    closeBtn->setFocusPolicy(Qt::NoFocus);
    msgLbl = new QLabel(busyFm);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    msgLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    msgLbl->setMinimumHeight(22);
    msgLbl->setAlignment(Qt::AlignCenter);
    top->addWidget(closeBtn);
    top->addWidget(msgLbl);
    inner->addLayout(top);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->setSpacing(0);
    auto *dots = new QHBoxLayout;
    dots->setObjectName(QStringLiteral("horizontalLayout"));
    dots->setSpacing(14);
    // Addresses of the six members, so that the loop can fill them by index. Six squares of 18
    // pixels with five gaps of 14 take 178, which fits the minimum width of 226.
    QLabel **squares[] = { &lbl0, &lbl1, &lbl2, &lbl3, &lbl4, &lbl5 };
    for (int i = 0; i < 6; ++i) {
        auto *dot = new QLabel(busyFm);
        dot->setObjectName(QStringLiteral("lbl%1").arg(i));
        dot->setFixedSize(18, 18);
        dot->setFrameShape(QFrame::Box);
        dot->setLineWidth(2);
        dots->addWidget(dot);
        *squares[i] = dot;
    }
    bottom->addItem(new QSpacerItem(1, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addLayout(dots);
    bottom->addItem(new QSpacerItem(1, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(bottom);

    // Closing the dialog never ends the application.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground);

    dotIndex = 0;
    dotLabels = { lbl0, lbl1, lbl2, lbl3, lbl4, lbl5 };

    // The order matters: busyFm passes this palette on to its children, so the palette of lbl0
    // copied below already carries the grey for the outlines.
    const QPalette greyText = withColour(palette(), QPalette::WindowText, Qt::gray);
    busyFm->setPalette(greyText);
    setPalette(greyText);
    const QPalette square = withColour(lbl0->palette(), QPalette::Window, dotGrey);
    for (QLabel *dot : std::as_const(dotLabels)) {
        dot->setPalette(square);
        // A label does not fill its ground by itself; without this the Window colours set here and
        // in slotUpdate() would not show.
        dot->setAutoFillBackground(true);
    }

    closeBtn->setStyleSheet(QStringLiteral("QToolButton {       background: transparent;       border-style: "
                                           "solid;       border-width: 2px;       border-color: #8F8F8F;      }   "
                                           "   QToolButton::hover {       background: #CCCCCC;       border-style: "
                                           "solid;       border-width: 2px;       border-color: #8F8F8F;     }"));
    closeBtn->setIcon(QPixmap(o_red_x_xpm));

    // The slot has two overloads, so the name alone would be ambiguous; qOverload<>() picks the
    // one without a key.
    connect(closeBtn, &QToolButton::clicked, this, qOverload<>(&BusyForm::slotClose));
    updateTimer->setInterval(400);
    connect(updateTimer, &QTimer::timeout, this, &BusyForm::slotUpdate);

    msgLbl->setText(QStringLiteral("<b>%1</b>").arg(tr("Loading... Please wait!")));
}

BusyForm::~BusyForm()
{
    updateTimer->stop();
}

void BusyForm::setKey(const QString &key)
{
    busyKey = key;
}

// The text goes in as given; the bold tags around the first message are not added here.
void BusyForm::setText(const QString &text)
{
    msgLbl->setText(text);
}

// The timer has to start first, as QDialog::exec() returns only once the dialog is done. dotIndex
// is not reset, so a second exec() goes on with the row where the last one stopped.
int BusyForm::exec()
{
    updateTimer->start();
    return QDialog::exec();
}

bool BusyForm::close()
{
    updateTimer->stop();
    return QDialog::close();
}

void BusyForm::slotUpdate()
{
    const QPalette lit = withColour(lbl0->palette(), QPalette::Window, dotLit);
    ++dotIndex;
    if (dotIndex > dotLabels.size()) {
        const QPalette grey = withColour(lbl0->palette(), QPalette::Window, dotGrey);
        for (QLabel *dot : std::as_const(dotLabels))
            dot->setPalette(grey);
        dotIndex = 0;
    } else {
        dotLabels.at(dotIndex - 1)->setPalette(lit);
    }
    // Repaint the squares even while the application is busy.
    QApplication::processEvents();
}

void BusyForm::slotClose()
{
    close();
}

// Lets several dialogs listen to one signal: a key meant for another dialog is ignored.
void BusyForm::slotClose(QString key)
{
    if (key == busyKey)
        close();
}
