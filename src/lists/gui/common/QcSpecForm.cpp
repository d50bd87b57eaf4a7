// The query detail dialog of the task definition and the record selection.

#include "lists/gui/common/QcSpecForm.h"

#include "lists/gui/common/TodayText.h"
#include "model/RangeList.h"
#include "model/VXdateTime.h"
#include "tasks/TaskData.h"
#include "util/Beep.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTextEdit>

QcSpecForm::QcSpecForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);

    QPalette red = msgLbl->palette();
    red.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::red));
    msgLbl->setPalette(red);

    uexCk->setMinimumWidth(tqaCk->sizeHint().width());
    snewCk->setMinimumWidth(snaCk->sizeHint().width());
    speCk->setMinimumWidth(snaCk->sizeHint().width());
    snsCk->setMinimumWidth(snrCk->sizeHint().width());
    snrCk->setMinimumWidth(snrCk->sizeHint().width());

    connect(doneBtn, &QPushButton::clicked, this, &QcSpecForm::slotDone);
    connect(clearBtn, &QPushButton::clicked, this, &QcSpecForm::slotClear);
    connect(cancelBtn, &QPushButton::clicked, this, &QcSpecForm::slotCancel);
    connect(probBtn, &QToolButton::clicked, this, &QcSpecForm::slotQcProbLookup);
    connect(lastVal, &QLineEdit::textChanged, msgLbl, &QLabel::clear);
    connect(probVal, &QLineEdit::textChanged, msgLbl, &QLabel::clear);
    for (QLineEdit *box : { probVal, lastVal, queryVal, noteVal, replyVal }) {
        connect(box, &QWidget::customContextMenuRequested, this, &QcSpecForm::slotCustomContextMenuRequested);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // The problem codes are watched like the other texts, so "|" can
        // reach none of them and the edit menu acts on the field in use.
        box->installEventFilter(this);
    }
}

void QcSpecForm::setEditMenu(VXeditMenu *menu)
{
    editMenu = menu;
}

void QcSpecForm::setProbList(const QList<int> &codes, const QStringList &labels)
{
    if (probLookup)
        return;
    QStringList rows;
    const int n = int(qMin(codes.size(), labels.size()));
    for (int i = 0; i < n; ++i)
        rows.append(QString::number(codes.at(i)) + QStringLiteral(" - ") + labels.at(i));
    probLookup = new LookForm(this, true);
    probLookup->addValueList(rows, false);
    probLookup->setHorizontalHeaderLabels({ tr("Code"), tr("Label") });
    probLookup->setHorizontalHeaderToolTip(
        tr("Click header to sort current column\nShift-Click header to sort by QC sort order"));
    probLookup->setWindowTitle(tr("Ostrella - QC Problem Codes..."));
    connect(probLookup, &LookForm::ValueSelected, this, &QcSpecForm::slotQcProbSelected);
}

QList<QCheckBox *> QcSpecForm::statusBoxes() const
{
    return { speCk, snewCk, snsCk, snaCk, snrCk, scoCk, sseCk };
}

void QcSpecForm::setCriteria(const QString &usage, const QString &type, const QString &status, const QString &prob,
    const QString &report, const QString &query, const QString &note, const QString &reply)
{
    slotClear();
    if (!usage.isEmpty()) {
        uexCk->setChecked(usage.contains(QLatin1Char('1')));
        uinCk->setChecked(usage.contains(QLatin1Char('2')));
    }
    if (!type.isEmpty()) {
        tqaCk->setChecked(type.contains(QLatin1Char('1')));
        trfCk->setChecked(type.contains(QLatin1Char('2')));
    }
    if (!status.isEmpty()) {
        const QList<QCheckBox *> boxes = statusBoxes();
        for (int code = 0; code < boxes.size(); ++code)
            boxes.at(code)->setChecked(status.contains(QChar(u'0' + code)));
    }
    probVal->setText(prob);
    lastVal->setText(report);
    queryVal->setText(query);
    noteVal->setText(note);
    replyVal->setText(reply);
}

void QcSpecForm::setTaskData(TaskData *task)
{
    if (!task || task->fields.value(12) != QLatin1String("q"))
        return;
    const QStringList &f = task->fields;
    setCriteria(f.value(25), f.value(26), f.value(13), f.value(27), f.value(28), f.value(29), f.value(30), f.value(31));
    emit QcDetailChanged(false);
}

namespace {

// The code of the one box ticked; both or neither set no restriction.
QString oneOf(const QCheckBox *first, const QCheckBox *second)
{
    if (first->isChecked() == second->isChecked())
        return QString();
    return first->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

QString QcSpecForm::getQcUsage() const
{
    return oneOf(uexCk, uinCk);
}

QString QcSpecForm::getQcType() const
{
    return oneOf(tqaCk, trfCk);
}

QString QcSpecForm::getQcStatus() const
{
    QString text;
    const QList<QCheckBox *> boxes = statusBoxes();
    for (int code = 0; code < boxes.size(); ++code) {
        if (!boxes.at(code)->isChecked())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(code);
    }
    return text == QLatin1String("0,1,2,3,4,5,6") ? QString() : text;
}

QString QcSpecForm::getQcProb() const
{
    return probVal->text().simplified();
}

QString QcSpecForm::getQcReport() const
{
    return lastVal->text().simplified();
}

QString QcSpecForm::getQcQuery() const
{
    return queryVal->text().simplified();
}

QString QcSpecForm::getQcNote() const
{
    return noteVal->text().simplified();
}

QString QcSpecForm::getQcReply() const
{
    return replyVal->text().simplified();
}

bool QcSpecForm::isSpecified() const
{
    for (const QCheckBox *box : { uexCk, uinCk, tqaCk, trfCk })
        if (box->isChecked())
            return true;
    for (const QCheckBox *box : statusBoxes())
        if (box->isChecked())
            return true;
    return !(getQcProb().isEmpty() && getQcReport().isEmpty() && getQcQuery().isEmpty() && getQcNote().isEmpty()
        && getQcReply().isEmpty());
}

void QcSpecForm::slotDone()
{
    const QString report = getQcReport();
    if (!report.isEmpty()) {
        VXdateTime dt;
        // Only the copy is checked with today's date: the owner keeps the
        // word "today", so a saved task keeps meaning the day it runs.
        QString copy = report;
        if (copy.contains(QLatin1String("today")))
            copy.replace(QLatin1String("today"), fieldsearch::todayText());
        QString days;
        if (!dt.isValidRange(copy, days, QStringLiteral("yy/mm/dd"))) {
            msgLbl->setText(tr("Last Report: invalid date specified"));
            lastVal->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QString prob = getQcProb();
    if (!prob.isEmpty()) {
        Q_UINT32RangeList scratch;
        unsigned int pos = 0;
        if (!scratch.updateList(prob, pos)) {
            msgLbl->setText(tr("Problem Code: invalid list specified."));
            probVal->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    savePosition();
    accept();
    emit QcDetailChanged(false);
}

void QcSpecForm::slotClear()
{
    for (QCheckBox *box : { uexCk, uinCk, tqaCk, trfCk, snewCk, snsCk, sseCk, snaCk, snrCk, scoCk, speCk })
        box->setChecked(false);
    probVal->clear();
    msgLbl->clear();
    lastVal->clear();
    queryVal->clear();
    noteVal->clear();
    replyVal->clear();
}

void QcSpecForm::slotCancel()
{
    savePosition();
    reject();
}

void QcSpecForm::savePosition()
{
    posX = x();
    posY = y();
}

void QcSpecForm::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

void QcSpecForm::slotQcProbLookup()
{
    if (!probLookup)
        return;
    probLookup->move(probVal->mapToGlobal(QPoint(0, probVal->height())));
    probLookup->exec();
}

void QcSpecForm::slotQcProbSelected(const QString &text)
{
    if (!text.isEmpty())
        probVal->setText(text);
}

bool QcSpecForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (editMenu && (watched->inherits("QLineEdit") || watched->inherits("QTextEdit")))
            editMenu->attachWidget(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->text().contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QcSpecForm::showEvent(QShowEvent *event)
{
    QWidget *owner = parentWidget();
    if (posX == -1 && posY == -1 && owner) {
        posY = owner->y();
        posX = owner->x() + owner->width() + 10;
    }
    if (posX != -1 && posY != -1)
        move(posX, posY);
    QDialog::showEvent(event);
}

void QcSpecForm::closeEvent(QCloseEvent *event)
{
    savePosition();
    QDialog::closeEvent(event);
}
