#include "editcheck/gui/EcLog.h"

#include <QCloseEvent>
#include <QScrollBar>

EcLog::EcLog(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella - vxmessage: Edit Checks Log"));
    clearBtn->hide();
    connect(okBtn, &QPushButton::clicked, this, &EcLog::slotOk);
    connect(clearBtn, &QPushButton::clicked, this, &EcLog::slotClear);
    connect(cancelBtn, &QPushButton::clicked, this, &EcLog::slotCancel);
}

void EcLog::setEnableClear(bool show)
{
    clearBtn->setVisible(show);
}

void EcLog::insertMesg(const QString &text)
{
    logMesg->insertPlainText(text);
    QScrollBar *bar = logMesg->verticalScrollBar();
    if (bar && bar->isVisible())
        bar->setValue(bar->maximum());
}

QString EcLog::text() const
{
    return logMesg->toPlainText();
}

void EcLog::slotClear()
{
    logMesg->clear();
}

void EcLog::slotOk()
{
    close();
}

void EcLog::slotCancel()
{
    close();
}

void EcLog::moveToRemembered()
{
    if (remembered.x() == -1 || remembered.y() == -1)
        return;
    // The remembered point is the content's corner; move() places the
    // frame, so the frame's thickness is taken off and the window does not
    // creep down by its title bar each time it comes back.
    move(remembered - frameOffset);
}

void EcLog::show()
{
    moveToRemembered();
    QWidget::show();
}

void EcLog::showNormal()
{
    moveToRemembered();
    QWidget::showNormal();
}

void EcLog::closeEvent(QCloseEvent *event)
{
    remembered = mapToGlobal(QPoint(0, 0));
    frameOffset = remembered - frameGeometry().topLeft();
    event->accept();
}
