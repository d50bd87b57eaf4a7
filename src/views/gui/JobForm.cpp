/*
 * Collects the settings of a SAS job, checks them and asks SasJob to add the job. Each edit of the
 * job name, run folder or plates clears the message and enables OK when none of the three is
 * empty; the thorough check waits for slotOk, which runs verifySpec and then builds the argument
 * string with getArg. The getters return normalised text, so checks and arguments work on the same
 * values. Call setSasJob first, since without a job OK adds nothing and without a study the plate
 * lookup does not open.
 */
#include "views/gui/JobForm.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "util/gui/FileDialogs.h"
#include "views/core/SasJobText.h"
#include "views/gui/SasJob.h"
#include "widgets/ChosenNameField.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// The text with every number too large for a plate read as the largest
// one, so that only its size keeps it from reading as a range list.
QString cappedNumbers(const QString &text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        // Digits outside ASCII are copied through as they are, since the scan below takes only 0
        // to 9 and would otherwise find an empty number and never advance.
        if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7f) {
            out += text.at(i++);
            continue;
        }
        int end = i;
        while (end < text.size() && text.at(end).unicode() >= '0' && text.at(end).unicode() <= '9')
            ++end;
        const QString digits = text.mid(i, end - i);
        bool ok = false;
        digits.toUInt(&ok);
        // Only numbers that overflow an unsigned int are replaced: "5~99999999999" gets maxValue
        // after the tilde, while "600" stays and is left to the range check in verifySpec.
        out += ok ? digits : QString::number(Q_UINT32RangeList::maxValue);
        i = end;
    }
    return out;
}

} // namespace

JobForm::JobForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    forceLbl->hide();
    forceCk->hide();
    // Minimum widths taken from other labels and buttons keep the columns of the separate rows
    // aligned.
    sasJobLbl->setMinimumWidth(dateFmtLbl->sizeHint().width());
    asisCk->setMinimumWidth(dftCk->sizeHint().width());
    truncCk->setMinimumWidth(calCk->sizeHint().width());
    splitCk->setMinimumWidth(strCk->sizeHint().width());

    connect(okBtn, &QPushButton::clicked, this, &JobForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &JobForm::slotCancel);
    connect(plateBtn, &QToolButton::clicked, this, &JobForm::slotPlateLookup);
    connect(runDirBtn, &QToolButton::clicked, this, &JobForm::slotRunDirLookup);
    connect(asisCk, &QRadioButton::toggled, this, &JobForm::slotEnableMax);
    for (QLineEdit *edit : { sasJobVal, runDirVal, plateVal }) {
        connect(edit, &QLineEdit::customContextMenuRequested, this, &JobForm::slotCustomContextMenuRequested);
        connect(edit, &QLineEdit::textChanged, this, &JobForm::slotEnableOk);
        edit->installEventFilter(this);
    }
    // The toggled signal reports changes only, so the initial state has to be applied by hand.
    slotEnableMax();
    // Set after the connections, so that this change also runs slotEnableOk.
    plateVal->setText(QStringLiteral("all"));
    QPalette red = msgLbl->palette();
    red.setColor(QPalette::All, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
}

void JobForm::setSasJob(Study *s, SasJob *job)
{
    study = s;
    sasJob = job;
    // OK stays disabled until an edit of one of the three fields runs slotEnableOk.
    if (job)
        okBtn->setEnabled(false);
}

QString JobForm::getJobName() const
{
    return sasJobVal->text().trimmed();
}

QString JobForm::getRunDir() const
{
    return ChosenName::of(runDirVal).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString JobForm::getPlates() const
{
    // Surrounding and repeated blanks go, "*" becomes "all", and lower case lets "ALL" match the
    // comparison in verifySpec.
    const QString plates = plateVal->text().simplified();
    if (plates == QLatin1String("*"))
        return QStringLiteral("all");
    return plates.toLower();
}

// Options appear in a fixed order and are left out when unset, except -r, which is always written.
// Plates "1~5" with dftCk and julCk checked, truncCk chosen at 20 and the folder /data/run give:
// -p 1~5 -d oj -t 20 -r "/data/run".
QString JobForm::getArg() const
{
    QStringList parts;
    const QString plates = getPlates();
    if (!plates.isEmpty())
        parts << QStringLiteral("-p ") + plates;
    QString formats;
    if (dftCk->isChecked())
        formats += QLatin1Char('o');
    if (calCk->isChecked())
        formats += QLatin1Char('c');
    if (strCk->isChecked())
        formats += QLatin1Char('s');
    if (julCk->isChecked())
        formats += QLatin1Char('j');
    if (!formats.isEmpty())
        parts << QStringLiteral("-d ") + formats;
    if (!asisCk->isChecked()) {
        if (truncCk->isChecked())
            parts << QStringLiteral("-t ") + QString::number(maxVal->value());
        else if (splitCk->isChecked())
            parts << QStringLiteral("-s ") + QString::number(maxVal->value());
    }
    if (aliasCk->isChecked())
        parts << QStringLiteral("-a");
    parts << QStringLiteral("-r \"") + getRunDir() + QLatin1Char('"');
    return parts.join(QLatin1Char(' '));
}

// Stops at the first problem, leaving its text in message and, for most of them, the focus on the
// field at fault. Empty names and plates pass here; slotEnableOk keeps OK disabled for those.
bool JobForm::verifySpec(QString &message)
{
    message.clear();
    const QString name = getJobName();
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) {
            message = tr("Invalid SASJOB specified.");
            sasJobVal->setFocus();
            return false;
        }
    }
    // The message is shown as rich text, hence the escaping of the name.
    if (sasJob && sasJob->getJobList().contains(name)) {
        message = tr("Job File <b>%1</b> exists and will not be overwritten.").arg(name.toHtmlEscaped())
            + tr("<br>Try a different job name or delete this job first.");
        return false;
    }
    const QString dir = getRunDir();
    const QFileInfo info(dir);
    // A run folder naming a parent folder is refused like a missing one.
    if (!SasJobText::isSafeRunDir(dir) || !info.isDir()) {
        message = tr("Invalid RUNDIR specified.");
        runDirVal->setFocus();
        return false;
    }
    if (!info.isWritable()) {
        message = tr("No write permission on RUNDIR.");
        runDirVal->setFocus();
        return false;
    }
    const QString plates = getPlates();
    // "all" is no range list and must skip the parser.
    if (!plates.isEmpty() && plates != QLatin1String("all")) {
        Q_UINT32RangeList list;
        unsigned int pos = 0;
        if (!list.updateList(plates, pos)) {
            // Only a range list whose numbers are too large to read is out of
            // range; any other text that does not read ("5~3", "1,,2", "3-")
            // is no range list at all.
            Q_UINT32RangeList capped;
            // The failed text is read again with its oversized numbers capped: if it now reads,
            // size was the only trouble and the range message fits; otherwise the form itself is
            // wrong.
            message = capped.updateList(cappedNumbers(plates), pos)
                ? tr("PLATES is out of range; valid range is %1~%2").arg(1).arg(511)
                : tr("Invalid PLATES specified.");
            plateVal->setFocus();
            return false;
        }
        // Catches numbers that read well but are no plate, such as 0 or 600.
        if (list.isEmpty() || list.getMin() < 1 || list.getMax() > 511) {
            message = tr("PLATES is out of range; valid range is %1~%2").arg(1).arg(511);
            plateVal->setFocus();
            return false;
        }
    }
    // Remembered only after every check has passed, so the folder lookup starts from a folder that
    // was accepted.
    lastRunDir = dir;
    return true;
}

// After a failed check OK stays disabled until a field is edited, which also clears the message.
// If the request to add the job fails, the dialog stays open with its entries intact.
void JobForm::slotOk()
{
    QString message;
    if (!verifySpec(message)) {
        msgLbl->setText(message);
        okBtn->setEnabled(false);
        return;
    }
    if (sasJob && sasJob->reqAddJob(getJobName(), getArg(), fldAllCk->isChecked()))
        accept();
}

void JobForm::slotCancel()
{
    reject();
}

void JobForm::slotEnableOk()
{
    msgLbl->clear();
    okBtn->setEnabled(!getJobName().isEmpty() && !getRunDir().isEmpty() && !getPlates().isEmpty());
}

void JobForm::slotEnableMax()
{
    maxVal->setEnabled(!asisCk->isChecked());
}

void JobForm::slotRunDirLookup()
{
    const QString start = lastRunDir.isEmpty() ? firstFolder() : lastRunDir;
    const QString folder = getExistingFolder(this, windowTitle(), start);
    putChosenName(this, runDirVal, folder);
}

void JobForm::slotPlateLookup()
{
    if (!study)
        return;
    // The list is built at the first lookup and reused afterwards, so later changes to plates or
    // permissions do not show in it.
    if (!plateLook) {
        QStringList entries;
        if (EdcUserPerm *perm = study->getUserPerm()) {
            for (const Plate *plate : study->getPlateListByValue(false)) {
                if (perm->isPlateVisible(plate->getNumber()))
                    entries << QString::asprintf("%03u - ", plate->getNumber()) + plate->description;
            }
        }
        // Numbers are padded to three digits, so sorting as text gives numeric order: "002" before
        // "010". The two fixed entries are added afterwards and stay last.
        entries.sort();
        entries << QStringLiteral("510 - ") + tr("Reasons") << QStringLiteral("511 - ") + tr("Queries");
        plateLook = new LookForm(this, true);
        plateLook->addValueList(entries);
        plateLook->setWindowTitle(tr("Ostrella - Plates..."));
        connect(plateLook, &LookForm::ValueSelected, this, &JobForm::slotPlateSelected);
    }
    plateLook->move(plateVal->mapToGlobal(QPoint(plateVal->width(), 0)));
    plateLook->exec();
}

void JobForm::slotPlateSelected(const QString &value)
{
    if (!value.isEmpty())
        plateVal->setText(value);
}

void JobForm::slotCustomContextMenuRequested()
{
    // The menu acts on the field that eventFilter attached when it last gained focus.
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

bool JobForm::eventFilter(QObject *watched, QEvent *event)
{
    if (editMenu && event->type() == QEvent::FocusIn
        && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QTextEdit *>(watched)))
        editMenu->attachWidget(static_cast<QWidget *>(watched));
    // The event is passed on, so the field still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}
