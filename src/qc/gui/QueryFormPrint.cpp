// The Queries view's File menu: the shown queries of the open site printed,
// saved as a PDF file or sent as a PDF by e-mail.

#include "qc/gui/QueryForm.h"

#include "app/core/AppInfo.h"
#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "tasks/EdcTask.h"
#include "util/ExternalPrograms.h"
#include "widgets/MesgForm.h"
#include "widgets/VXtreeWidget.h"

#include "qc/gui/QcPrint.h"
#include "qc/gui/QcPrintForm.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The first line break is kept and later ones become spaces, so "A\nB\nC" prints as "A\nB C". The
// prefixes are translated, so an entry is recognised only by its wording in the current language.
QString QueryForm::printText(const QString &text)
{
    const QString details = tr("Details: ");
    const QString note = tr("Note: ");
    QString out;
    out.reserve(text.size());
    bool first = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n')) {
            out += c;
            continue;
        }
        if (first) {
            first = false;
            out += c;
            continue;
        }
        // A later break stays only where a details or note entry begins.
        const QStringView rest = QStringView(text).mid(i + 1);
        // More than seven characters must follow the break, so "Note: ok" (eight) starts a line of
        // its own and "Note: x" (seven) is joined to the line before.
        const bool entry = text.size() - i - 1 > 7 && (rest.startsWith(details) || rest.startsWith(note));
        out += entry ? c : QLatin1Char(' ');
    }
    return out;
}

bool QueryForm::doPrint(bool toPdf, const QString &pdfFileName)
{
    QcPrint painter;
    QcPrintForm options(this);
    options.setMode(toPdf ? QcPrintForm::PrintToPdf : QcPrintForm::PrintToPrinter);
    return printOpenSite(painter, options, toPdf, pdfFileName,
        { tr("Patient"), tr("Assessment : Page"), tr("Field : Problem") }, &QueryForm::printText, false);
}

void QueryForm::slotPrint()
{
    doPrint(false, QString());
}

void QueryForm::slotSave()
{
    doPrint(true, QString());
}

void QueryForm::slotEmail()
{
    // listOutputAllowed, used below, is the value that updateQueryMessage last stored for the open
    // site.
    if (!study || !edcTask || !emailWinPtr)
        return;
    EmailForm *mail = emailWinPtr;
    mail->setEnableOpt(listOutputAllowed, false, edcTask->recordCount != 0);
    mail->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (mail->exec() != 1)
        return;
    const int option = mail->getEmailOpt();
    // Option 3 sends the task set and option 1 the open site's list; another choice ends here
    // without a PDF.
    if (option != 1 && option != 3)
        return;
    // The lambda holds option by reference, so it may run only until slotEmail returns.
    mailPdf(this, mail, QStringLiteral("queries.pdf"),
        [&](const QString &path) { return option == 3 ? edcTask->doPrintTaskSet(path) : doPrint(true, path); });
}
