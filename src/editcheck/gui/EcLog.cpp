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
    // pos() and move() both speak of the window with its frame, so the
    // window comes back exactly where it was, never shifted by the
    // thickness of its frame or title bar.
    move(remembered);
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
    remembered = pos();
    event->accept();
}
