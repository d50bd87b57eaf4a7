#include "editcheck/gui/EcLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QScreen>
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

void EcLog::placeOnScreen()
{
    QRect frame = frameGeometry();
    if (remembered.x() != -1 && remembered.y() != -1) {
        // pos() and move() both speak of the window with its frame, so the
        // window comes back exactly where it was, never shifted by the
        // thickness of its frame or title bar.
        frame.moveTopLeft(remembered);
    } else {
        QWidget *over = QApplication::activeWindow();
        if (!over || over == this) {
            over = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != this && top->isVisible() && qobject_cast<QMainWindow *>(top))
                    over = top;
        }
        if (!over)
            return;
        frame.moveCenter(over->frameGeometry().center());
    }
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void EcLog::bringUp(bool normal)
{
    // A window already up stays where the user has put it.
    const bool place = !isVisible();
    if (place)
        placeOnScreen();
    if (normal)
        QWidget::showNormal();
    else
        QWidget::show();
    // Its frame is known once it shows: placed again with it.
    if (place)
        placeOnScreen();
    // In front of the main window, which keeps the keyboard.
    raise();
}

void EcLog::show()
{
    bringUp(false);
}

void EcLog::showNormal()
{
    bringUp(true);
}

void EcLog::closeEvent(QCloseEvent *event)
{
    remembered = pos();
    event->accept();
}
