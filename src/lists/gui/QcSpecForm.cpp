/*
 * Edits the criteria of a query selection, with the widgets themselves holding the state.
 * setCriteria fills them from coded strings and the getters read them back in the same coding,
 * where an empty string means no restriction. Done runs verify() and either shows the problem and
 * stays open, or accepts the dialog and then emits QcDetailChanged. An event filter shared by the
 * text boxes points the edit menu at the focused box and refuses the '|' key.
 */
#include "lists/gui/QcSpecForm.h"

#include "model/RangeList.h"
#include "model/VXdateTime.h"
#include "util/Beep.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QKeyEvent>

QcSpecForm::QcSpecForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Query Detail"));
    // The lookup stays off until setProbList brings at least one code.
    probBtn->setEnabled(false);
    for (QLineEdit *e : { probVal, reportVal, queryVal, noteVal, replyVal }) {
        e->installEventFilter(this);
        // The menu is tested when the request arrives, so setEditMenu may be called after
        // construction.
        connect(e, &QWidget::customContextMenuRequested, this, [this] {
            if (editMenu)
                editMenu->menu()->exec(QCursor::pos());
        });
    }
    connect(doneBtn, &QPushButton::clicked, this, &QcSpecForm::slotDone);
    connect(cancelBtn, &QPushButton::clicked, this, &QcSpecForm::reject);
    connect(clearBtn, &QPushButton::clicked, this, &QcSpecForm::slotClear);
    connect(probBtn, &QToolButton::clicked, this, &QcSpecForm::slotProbLookup);
}

void QcSpecForm::setEditMenu(VXeditMenu *menu)
{
    editMenu = menu;
}

// Labels belong to codes by position; a code without a label is listed with an empty one.
void QcSpecForm::setProbList(const QList<int> &codes, const QStringList &labels)
{
    probCodes = codes;
    probLabels = labels;
    probBtn->setEnabled(!codes.isEmpty());
}

// A box's position in this list is its status code, so the order must not change.
QList<QCheckBox *> QcSpecForm::statusBoxes() const
{
    return { staCk0, staCk1, staCk2, staCk3, staCk4, staCk5, staCk6 };
}

void QcSpecForm::setCriteria(const QString &usage, const QString &type, const QString &status, const QString &problem,
    const QString &lastReport, const QString &query, const QString &note, const QString &reply)
{
    usageExtCk->setChecked(usage == QLatin1String("1"));
    usageIntCk->setChecked(usage == QLatin1String("2"));
    typeClarCk->setChecked(type == QLatin1String("1"));
    typeCorrCk->setChecked(type == QLatin1String("2"));
    // Codes are compared as whole strings: "0,3" checks staCk0 and staCk3, while "03" checks none.
    // An empty status clears all the boxes.
    const QStringList codes = status.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QList<QCheckBox *> boxes = statusBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(codes.contains(QString::number(i)));
    probVal->setText(problem);
    reportVal->setText(lastReport);
    queryVal->setText(query);
    noteVal->setText(note);
    replyVal->setText(reply);
    mesgLbl->clear();
}

namespace {

// Both boxes or neither select the same thing, no restriction, and give an empty string.
QString oneOf(const QCheckBox *first, const QCheckBox *second)
{
    if (first->isChecked() == second->isChecked())
        return QString();
    return first->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

QString QcSpecForm::getQcUsage() const
{
    return oneOf(usageExtCk, usageIntCk);
}

QString QcSpecForm::getQcType() const
{
    return oneOf(typeClarCk, typeCorrCk);
}

QString QcSpecForm::getQcStatus() const
{
    QStringList codes;
    const QList<QCheckBox *> boxes = statusBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->isChecked())
            codes << QString::number(i);
    }
    // Boxes 1 and 4 give "1,4". All seven give an empty string, just as none do, so a full set
    // comes back through setCriteria with no box checked.
    return codes.size() == boxes.size() ? QString() : codes.join(QLatin1Char(','));
}

// simplified() trims the ends and collapses inner blanks, so an entry of blanks alone counts as
// empty here and in the getters below.
QString QcSpecForm::getQcProb() const
{
    return probVal->text().simplified();
}

QString QcSpecForm::getQcReport() const
{
    return reportVal->text().simplified();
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

// The boxes are read directly, not through the getters: with both usage boxes checked getQcUsage()
// is empty, yet the form counts as specified.
bool QcSpecForm::isSpecified() const
{
    if (usageExtCk->isChecked() || usageIntCk->isChecked() || typeClarCk->isChecked() || typeCorrCk->isChecked())
        return true;
    for (const QCheckBox *b : statusBoxes()) {
        if (b->isChecked())
            return true;
    }
    return !(getQcProb().isEmpty() && getQcReport().isEmpty() && getQcQuery().isEmpty() && getQcNote().isEmpty()
        && getQcReply().isEmpty());
}

// Empty entries are valid, and only the first problem found is returned, dates before codes.
QString QcSpecForm::verify() const
{
    const QString report = getQcReport();
    if (!report.isEmpty()) {
        VXdateTime dt;
        QString text = report;
        // The word is replaced in a copy, so getQcReport() still returns "today" and not a fixed
        // date.
        text.replace(QLatin1String("today"), dt.today(QStringLiteral("YY/MM/DD")));
        QString days;
        if (!dt.isValidRange(text, days, QStringLiteral("YY/MM/DD")))
            return tr("Last Report: invalid date specified");
    }
    const QString prob = getQcProb();
    if (!prob.isEmpty()) {
        Q_UINT32RangeList list;
        unsigned int pos = 0;
        // The list is parsed only to learn whether it is valid; the ranges are dropped.
        if (!list.updateList(prob, pos))
            return tr("Problem Code: invalid list specified.");
    }
    return QString();
}

void QcSpecForm::slotDone()
{
    const QString problem = verify();
    if (!problem.isEmpty()) {
        QPalette pal = mesgLbl->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        mesgLbl->setPalette(pal);
        // The start of the message also picks the box to focus, so a translation of the date
        // message must begin with the translation of "Last Report".
        mesgLbl->setText(problem);
        (problem.startsWith(tr("Last Report")) ? reportVal : probVal)->setFocus();
        return;
    }
    mesgLbl->clear();
    accept();
    emit QcDetailChanged(false);
}

// Empties the entries and, through setCriteria, the message; the dialog stays open and no signal
// is sent.
void QcSpecForm::slotClear()
{
    setCriteria(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
}

void QcSpecForm::slotProbLookup()
{
    QStringList rows;
    for (int i = 0; i < probCodes.size(); ++i)
        rows << QString::number(probCodes.at(i)) + QStringLiteral(" - ") + probLabels.value(i);
    LookForm look(this, true);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Problem Codes..."));
    look.addValueList(rows, false);
    // An empty value leaves the box as it was; a chosen one replaces its whole text.
    connect(&look, &LookForm::ValueSelected, this, [this](const QString &value) {
        if (!value.isEmpty())
            probVal->setText(value);
    });
    // Opens at the button's top right corner. exec() blocks, so the local form outlives the
    // choice.
    look.move(probBtn->mapToGlobal(QPoint(probBtn->width(), 0)));
    look.exec();
}

bool QcSpecForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && editMenu) {
        if (auto *w = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(w);
    } else if (event->type() == QEvent::KeyPress) {
        // Returning true swallows the key, so the character never reaches the box.
        if (static_cast<QKeyEvent *>(event)->text().contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
