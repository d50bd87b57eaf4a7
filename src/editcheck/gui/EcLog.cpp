#include "editcheck/gui/EcLog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EcLog::EcLog(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Edit Check Messages"));
    setAttribute(Qt::WA_QuitOnClose, false);
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    clear = new QPushButton(tr("&Clear"), this);
    clear->setEnabled(false);
    auto *close = new QPushButton(tr("&Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    connect(clear, &QPushButton::clicked, view, &QPlainTextEdit::clear);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    resize(520, 360);
}

void EcLog::setEnableClear(bool on)
{
    clear->setEnabled(on);
}

void EcLog::insertMesg(const QString &text)
{
    view->moveCursor(QTextCursor::End);
    view->insertPlainText(text);
    view->ensureCursorVisible();
}

QString EcLog::text() const
{
    return view->toPlainText();
}
