/*
 * Lets the user choose a report and put its options text together. The radio buttons decide which
 * of two lists is shown, the current row of that list decides which documented options are
 * offered, and picking an option adds it to the free text. A caller sets the report info and both
 * name lists before populateReports(), runs exec(), and on acceptance reads getType(), getReport()
 * and getOption(), which take their values straight from the widgets. slotOK() is the gate:
 * options it refuses keep the dialog open.
 */
#include "views/gui/ReportLookup.h"

#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "views/core/ReportInfo.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QTextCursor>

namespace {

// Each entry keeps its report's name beside the text shown, so an entry
// shown by its title alone still names its report.
constexpr int NameRole = Qt::UserRole + 1;

// Used both to add the entry and to recognise it when picked, so the two agree in any language.
QString clearOptionsText()
{
    return ReportLookup::tr("Clear Options");
}

} // namespace

ReportLookup::ReportLookup(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Report Lookup"));
    adj_lbl->setMinimumWidth(opt_lbl->sizeHint().width());
    connect(okBtn, &QPushButton::clicked, this, &ReportLookup::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &ReportLookup::slotCancel);
    connect(vxCk, &QRadioButton::toggled, this, &ReportLookup::slotTypeChanged);
    connect(stCk, &QRadioButton::toggled, this, &ReportLookup::slotTypeChanged);
    connect(vxRptBox, &QListWidget::currentRowChanged, this, &ReportLookup::slotReportChanged);
    connect(stRptBox, &QListWidget::currentRowChanged, this, &ReportLookup::slotReportChanged);
    connect(optBox, &QComboBox::textActivated, this, &ReportLookup::slotReportOptionChanged);
    connect(optVal, &QTextEdit::customContextMenuRequested, this, &ReportLookup::slotCustomContextMenuRequested);
    optVal->installEventFilter(this);
    // Nothing is filled yet, so this shows the list of the checked type and leaves the options box
    // with its clear entry alone.
    slotTypeChanged();
}

void ReportLookup::setEditMenu(VXeditMenu *menu)
{
    editMenu = menu;
}

void ReportLookup::fillList(QListWidget *box, const QStringList &names)
{
    for (const QString &name : names) {
        QString text = name;
        if (const ReportInfo *info = reportInfoList ? reportInfoList->getReportInfo(name) : nullptr) {
            // The first word of the title, cut at a colon, is compared with the name. For the name
            // AE1 the title "AE1: Events" is shown alone, while "Events by visit" becomes "AE1 :
            // Events by visit".
            const QString first = info->title.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
            text = first == name ? info->title : name + QStringLiteral(" : ") + info->title;
        }
        auto *item = new QListWidgetItem(text, box);
        item->setData(NameRole, name);
    }
}

void ReportLookup::populateReports()
{
    if (populated)
        return;
    fillList(stRptBox, studyReports);
    // A study report is preselected only when there are no Vessaro reports; otherwise the first
    // Vessaro report is.
    if (stRptBox->count() > 0 && vxReports.isEmpty())
        stRptBox->setCurrentRow(0);
    fillList(vxRptBox, vxReports);
    if (vxRptBox->count() > 0)
        vxRptBox->setCurrentRow(0);
    populated = true;
}

QListWidget *ReportLookup::shownList() const
{
    return vxCk->isChecked() ? vxRptBox : stRptBox;
}

QString ReportLookup::getType() const
{
    return vxCk->isChecked() ? QStringLiteral("vessaro") : QStringLiteral("study");
}

QString ReportLookup::getReport() const
{
    const QListWidgetItem *item = shownList()->currentItem();
    if (!item)
        return QString();
    const QVariant name = item->data(NameRole);
    // Without a stored name the text before the first colon serves: "AE1 : Events" gives AE1.
    return name.isValid() ? name.toString() : item->text().section(QLatin1Char(':'), 0, 0).trimmed();
}

QString ReportLookup::getOption() const
{
    // Line breaks and runs of blanks become single blanks, so the options are one line.
    return optVal->toPlainText().simplified();
}

int ReportLookup::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReportLookup"), &answer)) {
        // An accepting answer still passes the checks of slotOK(), as a click would.
        if (answer == QDialog::Accepted)
            slotOK();
        else
            reject();
        return result();
    }
    return QDialog::exec();
}

void ReportLookup::slotTypeChanged()
{
    const bool vx = vxCk->isChecked();
    vxRptBox->setVisible(vx);
    stRptBox->setVisible(!vx);
    slotReportChanged(shownList()->currentRow());
}

void ReportLookup::slotReportChanged(int row)
{
    // The options follow the list of the chosen type, whichever list moved.
    QListWidget *box = shownList();
    optVal->clear();
    optBox->clear();
    optBox->addItem(clearOptionsText());
    // The row can come from the hidden list, or be -1 when there is no current entry, so it is
    // checked against the list shown.
    if (row < 0 || row >= box->count())
        return;
    const QString name = box->item(row)->data(NameRole).toString();
    const ReportInfo *info = reportInfoList ? reportInfoList->getReportInfo(name) : nullptr;
    if (!info)
        return;
    optBox->addItems(info->options);
    optBox->setMaxVisibleItems(optBox->count());
}

// Appends the picked option to the text. With x=1 typed, picking "sort=<field>..." drops
// everything from the dots on and gives "x=1 sort=<field>", in which positions 9 to 16 are
// selected.
void ReportLookup::slotReportOptionChanged(const QString &text)
{
    if (text == clearOptionsText()) {
        optVal->clear();
        return;
    }
    QString value = optVal->toPlainText().trimmed();
    if (!value.isEmpty())
        value += QLatin1Char(' ');
    const qsizetype dots = text.indexOf(QLatin1String("..."));
    value += (dots >= 0 ? text.left(dots) : text).trimmed();

    // A placeholder left in the text is selected, so typing replaces it.
    const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = value.lastIndexOf(QLatin1Char('>'));
    optVal->setPlainText(value);
    optVal->setFocus();
    // Taken after setPlainText(), which resets the cursor.
    QTextCursor cursor = optVal->textCursor();
    if (open >= 0 && close > open) {
        cursor.setPosition(int(open));
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    optVal->setTextCursor(cursor);
}

void ReportLookup::slotOK()
{
    QString options = getOption();
    QString error;
    if (options.contains(QLatin1Char('&')))
        error = tr("Character & is not allowed");
    else
        checkPara(options, error);
    // The dialog stays open with the text untouched, so the user can correct it.
    if (!error.isEmpty()) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Reports"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Error: invalid parameters.") + QStringLiteral("<br><br>") + error.toHtmlEscaped(), true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    accept();
}

void ReportLookup::slotCancel()
{
    reject();
}

void ReportLookup::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

bool ReportLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == optVal) {
        if (event->type() == QEvent::FocusIn && editMenu)
            editMenu->attachWidget(optVal);
        // A typed bar is swallowed here and does not reach the options field.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String("|")) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
