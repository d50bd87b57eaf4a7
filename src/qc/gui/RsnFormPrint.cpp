// The Reasons view's list output: print, save as PDF and e-mail the reasons
// shown for the open site.

#include "qc/gui/RsnForm.h"

#include "app/core/AppInfo.h"
#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "qc/gui/RsnPrint.h"
#include "qc/gui/RsnPrintForm.h"
#include "tasks/EdcTask.h"
#include "util/ExternalPrograms.h"
#include "widgets/MesgForm.h"
#include "widgets/VXtreeWidget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The field : reason text as printed: the break after the field's
// description stays, the breaks that wrapped the reason become blanks.
QString printedReason(const QString &text)
{
    const int first = text.indexOf(QLatin1Char('\n'));
    if (first < 0)
        return text;
    QString rest = text.mid(first + 1);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.left(first + 1) + rest;
}

} // namespace

void RsnForm::setEmailWin(EmailForm *form)
{
    ViewPage::setEmailWin(form);
    emailForm = form;
}

void RsnForm::slotPrint()
{
    doPrint(false, QString());
}

void RsnForm::slotSave()
{
    doPrint(true, QString());
}

QList<RsnForm::PrintRow> RsnForm::printRows(bool printIcon) const
{
    QList<PrintRow> rows;
    if (!isSiteOpen())
        return rows;
    for (int i = 0; i < stNode->childCount(); ++i) {
        const QTreeWidgetItem *item = stNode->child(i);
        if (item->isHidden())
            continue;
        PrintRow row;
        if (printIcon)
            row.picture = item->icon(ColPatient).pixmap(QSize(24, 16), QIcon::Normal, QIcon::Off);
        row.patient = item->text(ColPatient);
        row.visitPage = item->text(ColVisitPage);
        row.text = printedReason(item->text(ColFieldReason));
        rows.append(row);
    }
    return rows;
}

qint64 RsnForm::largestPatientId() const
{
    if (!isSiteOpen() || stNode->childCount() == 0)
        return 0;
    return stNode->child(stNode->childCount() - 1)->text(ColPatient).toLongLong();
}

bool RsnForm::doPrint(bool toPdf, const QString &pdfFileName)
{
    RsnPrint painter;
    RsnPrintForm form(this);
    form.setMode(toPdf ? RsnPrintForm::PrintToPdf : RsnPrintForm::PrintToPrinter);
    // A list that could not be written is not printed (the painter said so).
    return printOpenSite(painter, form, toPdf, pdfFileName,
        { tr("Patient"), tr("Assessment : Page"), tr("Field : Reason") }, printedReason, true);
}

void RsnForm::slotEmail()
{
    EmailForm *mail = emailForm.data();
    if (!studyPtr || !edcTask || !mail)
        return;
    mail->setEnableOpt(listOutputAllowed, false, edcTask->recordCount != 0);
    mail->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (mail->exec() != 1)
        return;
    const int option = mail->getEmailOpt();
    if (option != 1 && option != 3)
        return;
    mailPdf(this, mail, QStringLiteral("reasons.pdf"),
        [&](const QString &path) { return option == 3 ? edcTask->doPrintTaskSet(path) : doPrint(true, path); });
}
