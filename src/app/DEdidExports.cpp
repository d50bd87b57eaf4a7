// The main window's exports: patient packages, the ODM export, PDF
// submission and the task set's output.

#include "app/DEdid.h"
#include "app/core/ExportTexts.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "odm/OdmClinicalData.h"
#include "odm/VXodm.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkPDF.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "output/gui/SubmitForm.h"
#include "output/gui/images/submit_status.xpm.h"
#include "tasks/EdcTask.h"
#include "util/OutputFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXprogress.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

namespace {
// The status pictures of the submit dialog's rows.
QIcon blankIcon()
{
    return QIcon(QPixmap(t_none_xpm));
}

QIcon checkIcon()
{
    return QIcon(QPixmap(green_ck_xpm));
}

QIcon crossIcon()
{
    return QIcon(QPixmap(red_x_xpm));
}
} // namespace

// --- task-set output ---

void DEdid::slotPrintTaskSet()
{
    if (edcTask)
        edcTask->printTaskSet();
}

void DEdid::slotSaveTaskSet()
{
    if (edcTask)
        edcTask->saveTaskSet();
}

// --- patient packages ---

void DEdid::slotCreatePatientPackage()
{
    if (!bookmarkForm)
        return;
    bookmarkForm->exec();
}

namespace {
void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    MesgForm m(parent);
    m.setIcon(icon);
    m.setWindowTitle(title);
    m.setMesg(text, true);
    m.setMinimumSize(m.sizeHint());
    m.exec();
}
} // namespace

void DEdid::slotStartCreatePackage()
{
    if (!bookmarkForm || !edcTask || !study)
        return;
    BookmarkForm *form = bookmarkForm;
    ExportTexts::PackageOptions o;
    o.patients = form->getPatients();
    o.sites = form->getSites();
    o.visits = form->getVisits();
    o.plates = form->getPlates();
    o.prefix = form->getPrefix();
    o.folder = form->getFolder();
    o.rawData = form->isRawData();
    o.faxData = form->isFaxData();
    o.lostData = form->isLostData();
    o.allImages = form->isAllImages();
    o.prmImages = form->isPrmImages();
    o.audit = form->isDoAudit();
    const QString statuses = form->getStatus();
    if (o.folder.isEmpty())
        return;
    const QString title = windowTitle();
    const QString summary = ExportTexts::packageSummary(o);

    {
        AskForm ask(this);
        ask.setMesg(title, summary, tr("OK to start creating packages?"), false);
        ask.setButtonLabel(tr("OK"), tr("Cancel"));
        ask.setMinimumSize(ask.sizeHint());
        if (ask.exec() != 1)
            return;
    }

    // From here the run's log is its account: a lost connection lets it be
    // written before the program starts again.
    const AccountedRun accounted;
    const QDateTime start = QDateTime::currentDateTime();
    const QString logPath = ExportTexts::packageLogPath(o.folder, o.prefix, start);
    // The log is written whole or not at all, as the packages are.
    OutputFile log(logPath);
    if (!log.open()) {
        showMessage(this, QMessageBox::Critical, title,
            tr("Error: unable to create file in folder<br>%1").arg(o.folder.toHtmlEscaped()) + QStringLiteral("<br>")
                + log.errorString().toHtmlEscaped());
        return;
    }
    QTextStream out(log.device());
    out.setEncoding(QStringConverter::Utf8);
    const DB *db = study->getDB();
    out << tr("Started: %1").arg(QLocale::system().toString(start, QLocale::LongFormat)) << '\n'
        << tr("  Study: %1 - %2").arg(QString::number(study->getNumber()), study->getName()) << '\n'
        << tr("     by: %1@%2").arg(db ? db->userName : QString(), db ? db->host : QString()) << '\n'
        << '\n'
        << summary;

    // The log closed and put in place; when it could not be, the message
    // says so after its own text.
    const auto closeLog = [&]() -> QString {
        out.flush();
        if (log.commit())
            return QString();
        return QStringLiteral("<br><br>") + tr("Error: unable to write file '%1'").arg(logPath.toHtmlEscaped())
            + QStringLiteral(": ") + log.errorString().toHtmlEscaped();
    };
    const auto stop = [&](QMessageBox::Icon icon, const QString &message, bool escape) {
        out << '\n' << message << "\n\n";
        const QString logFailure = closeLog();
        showMessage(this, logFailure.isEmpty() ? icon : QMessageBox::Critical, title,
            (escape ? message.toHtmlEscaped() : message) + logFailure);
    };

    if (!edcTask->requestKeysByBatch(
            o.patients, o.visits, o.plates, QString(), statuses, QString(), QString(), QStringList(), o.sites)) {
        // A lost connection stops the run before its first patient.
        const bool lost = !db || !db->connected;
        stop(QMessageBox::Critical,
            lost ? tr("Creating packages stopped before the first patient: the connection to the server is lost (%1).")
                       .arg(edcTask->requestErrorText)
                 : edcTask->requestErrorText,
            true);
        return;
    }
    if (edcTask->batchKeys.isEmpty()) {
        stop(QMessageBox::Information, tr("No patients match the criteria."), false);
        return;
    }

    // By patient, then visit, then plate: each patient's keys form one run.
    std::stable_sort(edcTask->batchKeys.begin(), edcTask->batchKeys.end(), [](const RecKey &a, const RecKey &b) {
        return std::tie(a.id, a.visit, a.plate) < std::tie(b.id, b.visit, b.plate);
    });
    const int patients = int(edcTask->batchPids.size());
    BookmarkPDF pdf(study);
    pdf.historyLabel = form->getHistoryLabel();
    pdf.packageCount = patients;
    bool sortEnabled = false;
    const QString sortMap = form->getSortMap(sortEnabled);
    if (!pdf.init(form->getPassword(), form->getVisitMap(), form->getFileMap(), sortMap, form->getPageMap(),
            form->getBlinds(), form->getTitle(), form->getHeader(), form->getFooter(), 3, form->getNesting(),
            sortEnabled)) {
        edcTask->batchKeys.clear();
        edcTask->batchPids.clear();
        stop(QMessageBox::Critical, pdf.errorText, false);
        return;
    }

    out << tr("Number of patients: %1").arg(patients) << "\n\n";
    longJob = true;
    int completed = 0;
    int failed = 0;
    // Each failed patient's cause, for the closing message; and its log
    // line, said whole when the log that holds them could not be written
    // (a full disk).
    QStringList causes;
    QStringList failures;
    // The connection was lost: the patients left are not begun.
    bool stopped = false;
    const RecKeyList &keys = edcTask->batchKeys;
    int i = 0;
    while (i < keys.size() && !pdf.cancelled && !stopped) {
        const qint64 id = keys.at(i).id;
        for (; i < keys.size() && keys.at(i).id == id; ++i)
            pdf.setRecord(quint64(id), unsigned(keys.at(i).plate), unsigned(keys.at(i).visit));
        int pages = 0;
        const QString outFile = ExportTexts::packagePdfPath(o.folder, o.prefix, quint64(id));
        if (!pdf.records.isEmpty()) {
            if (pdf.setOutputPdf(outFile))
                pages = pdf.create(o.prmImages, o.allImages, o.rawData, o.faxData, o.lostData, form->isColorPdf(),
                    o.audit, id, o.visits, o.plates);
        }
        if (pages >= 1 && !pdf.cancelled) {
            ++completed;
            out << ExportTexts::packageLogLine(quint64(id), pages, outFile) << '\n';
        } else {
            // A cancelled, empty or unwritten package leaves no file behind
            // (the writer put none in place) and an old one as it was. A
            // patient the server refused fails alone, as one the disk could
            // not hold; the run goes on unless the user cancelled or the
            // connection is gone.
            const QString cause = pdf.errorText.isEmpty() ? tr("package not created.") : pdf.errorText;
            const QString line = ExportTexts::packageLogLine(quint64(id), 0, cause);
            out << line << '\n';
            failures << line;
            if (!pdf.cancelled) {
                ++failed;
                causes << tr("ID %1: %2").arg(id).arg(cause);
                stopped = !pdf.connectionUp();
            }
        }
        pdf.keyClear();
    }
    // Each patient the lost connection left is in the log as not run.
    while (stopped && i < keys.size()) {
        const qint64 id = keys.at(i).id;
        out << ExportTexts::packageLogLine(quint64(id), 0, tr("not run: the connection was lost")) << '\n';
        while (i < keys.size() && keys.at(i).id == id)
            ++i;
    }
    edcTask->batchKeys.clear();
    edcTask->batchPids.clear();
    pdf.setPackageDone();
    longJob = false;
    idleClock.restart();

    if (pdf.cancelled) {
        stop(QMessageBox::Information, tr("Creating packages was terminated by user action."), false);
        return;
    }

    const int notMade = patients - completed - failed;
    QString message = stopped ? tr("Creating packages stopped: the connection to the server is lost.")
                              : tr("Creating packages has been completed.");
    const QString counts = notMade > 0
        ? tr("%1 completed, %2 failed, %3 not created").arg(completed).arg(failed).arg(notMade)
        : tr("%1 completed, %2 failed").arg(completed).arg(patients - completed);
    if (completed < patients) {
        message += QStringLiteral("<br><br>") + counts;
        // The causes the log holds, the first few in the message itself.
        constexpr int shown = 5;
        for (const QString &cause : causes.mid(0, shown))
            message += QStringLiteral("<br>") + cause;
        if (causes.size() > shown)
            message += QStringLiteral("<br>") + tr("and %1 more").arg(causes.size() - shown);
        if (stopped)
            out << '\n' << tr("Creating packages stopped: the connection to the server is lost.") << '\n';
        out << '\n' << counts << '\n';
    }
    out << '\n'
        << tr("End: %1").arg(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat)) << "\n\n";
    const QString logFailure = closeLog();
    if (logFailure.isEmpty())
        message += tr("<br><br>See log file for details:<br>%1").arg(logPath.toHtmlEscaped());
    QFile written(logPath);
    const bool reopened = logFailure.isEmpty() && written.open(QIODevice::ReadOnly);
    if (form->isAutoClose())
        form->close();
    if (!reopened) {
        if (!logFailure.isEmpty() && !failures.isEmpty())
            message += QStringLiteral("<br><br>")
                + failures.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        showMessage(
            this, logFailure.isEmpty() ? QMessageBox::Information : QMessageBox::Critical, title, message + logFailure);
        return;
    }
    DispForm logWin(this);
    logWin.setShowPrint(true, false);
    logWin.setText(QString::fromUtf8(written.readAll()), true, false);
    logWin.setWindowTitle(title);
    written.close();
    AskForm ask(this);
    ask.setMesg(title, message, QString(), false);
    ask.setButtonLabel(tr("View Log"), tr("Close"));
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() == 1)
        logWin.exec();
}

// --- ODM export ---

void DEdid::slotOdmExport()
{
    if (odmForm)
        odmForm->exec();
}

void DEdid::slotOdmExportStart()
{
    if (!odmForm)
        return;
    ExportTexts::OdmSummary s;
    s.study = odmForm->getStudy();
    s.studyDescription = odmForm->getStudyDescription();
    s.outputFile = odmForm->getOutputFile();
    s.systemModule = odmForm->isSystemModule();
    s.visits = odmForm->getVisits();
    s.plates = odmForm->getPlates();
    s.patients = odmForm->getPatients();
    s.sites = odmForm->getSites();
    const QString description = odmForm->getDescription();
    const QString stylesheet = odmForm->getStylesheet();
    const QStringList studyEvents = odmForm->getStudyEvents();
    const bool clinical = !s.patients.isEmpty() || !s.sites.isEmpty();
    const QString title = odmForm->windowTitle();

    const QString rows = ExportTexts::odmSummaryRows(s);
    // "All" in any letter case is shown as typed and asked for as no
    // restriction.
    const auto criterion = [](const QString &text) {
        return text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0 ? QString() : text;
    };
    const QString patients = criterion(s.patients);
    const QString sites = criterion(s.sites);

    {
        AskForm ask(this);
        ask.setMesg(title, rows, tr("OK to start ODM export?"), true);
        ask.setButtonLabel(tr("OK"), tr("Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(40, 20));
        if (ask.exec() != 1)
            return;
    }

    // A lost connection lets the export say it failed, and put no file in
    // place, before the program starts again.
    const AccountedRun accounted;
    VXodm odm(nullptr);
    odm.setStudy(study);
    odm.setDescription(description);
    odm.setStudyDescription(s.studyDescription);
    odm.setOutputFile(s.outputFile);
    odm.setStylesheet(stylesheet);
    odm.setSystemModule(s.systemModule);
    int subjects = clinical ? odm.getSubjects(sites, patients, s.visits, s.plates) : 0;
    for (const QString &event : studyEvents) {
        const QStringList parts = event.split(QLatin1Char('|'));
        odm.addMetaData(parts.value(0).toUInt(), parts.value(1).toUInt());
    }
    odm.createMetaData();
    const int events = odm.eventCount();
    const int forms = odm.formCount();
    if (clinical)
        odm.createClinicalData();
    const auto failed = [&](QString why) {
        if (why.isEmpty())
            why = odm.getErrorString();
        if (why.isEmpty())
            why = tr("Error: unable to write file '%1'").arg(s.outputFile);
        MesgForm m(this);
        m.setIcon(QMessageBox::Critical);
        m.setWindowTitle(title);
        m.setMesg(tr("Error: ODM export failed!") + QLatin1Char('\n') + why, true);
        m.setMinimumSize(m.sizeHint());
        m.exec();
    };
    if (subjects < 0) {
        failed(odm.getClinicalData() ? odm.getClinicalData()->getMessage() : QString());
        return;
    }
    if (!odm.saveOdmStart()) {
        odm.saveOdmEnd();
        failed(QString());
        return;
    }
    bool written = odm.saveMetaData();
    if (clinical) {
        longJob = true;
        subjects = odm.saveClinicalData();
        longJob = false;
        idleClock.restart();
    }
    // The connection was lost while the records were fetched: no export.
    const bool lost = clinical && subjects == -2;
    if (lost)
        odm.discardOutput();
    // A file that could not be written to its end is no export either; the
    // writer put no file in place, and an old one stays as it was.
    written = odm.saveOdmEnd() && written;
    if (!written && !lost) {
        failed(QString());
        return;
    }
    if (lost) {
        failed(odm.getClinicalData() ? odm.getClinicalData()->getMessage() : QString());
        return;
    }
    if (clinical && subjects == -1) {
        MesgForm m(this);
        m.setIcon(QMessageBox::Information);
        m.setWindowTitle(title);
        m.setMesg(odm.getClinicalData() ? odm.getClinicalData()->getMessage() : QString(), true);
        m.setMinimumSize(m.sizeHint());
        m.exec();
        return;
    }

    const QString report = ExportTexts::odmReport(rows, odm.getFileOID(), events, forms, clinical ? subjects : -1,
        clinical && odm.getClinicalData() ? odm.getClinicalData()->getUnreadForms() : QStringList());
    if (odmForm->isAutoClose())
        odmForm->close();
    DispForm reportWin(this);
    reportWin.setShowPrint(true, false);
    reportWin.setText(report, false, false);
    reportWin.setWindowTitle(title);
    reportWin.resize(400, 400);
    reportWin.exec();
}

// --- PDF submission ---

void DEdid::slotSubmitPDF()
{
    submitForm->slotSelectFile();
    if (!submitForm->fileList.isEmpty())
        submitForm->exec();
}

void DEdid::slotTransmitPDF()
{
    if (!submitForm)
        return;
    const QStringList files = submitForm->fileList;
    if (files.isEmpty())
        return;
    longJob = true;
    bool cancelled = false;
    const int n = int(files.size());
    for (int i = 0; i < n; ++i) {
        const QString &file = files.at(i);
        if (cancelled) {
            submitForm->updateStatus(i, tr("canceled"), crossIcon());
            continue;
        }
        submitForm->updateStatus(i, tr("transmitting..."), blankIcon());

        VXprogress progress(submitForm, Qt::WindowFlags());
        progress.setObjectName(QStringLiteral("submitProgress"));
        progress.setModal(true);
        progress.setAutoClose(true);
        progress.setAutoReset(false);
        auto *label = new QLabel(&progress);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progress.setLabel(label);
        auto *cancelBtn = new QPushButton(tr("Cancel"), &progress);
        progress.setCancelButton(cancelBtn);
        // The last file has nothing after it to spare.
        cancelBtn->setEnabled(i < n - 1);
        progress.setWindowTitle(tr("Ostrella - Submit PDF"));
        progress.setRange(0, 60);
        progress.setStopValue(48);
        progress.setLabelText(tr("Submitting PDF: <b>") + file.toHtmlEscaped() + tr("</b><br><br>Please wait..."));
        progress.setMinimumSize(350, 180);
        const QSize hint = progress.sizeHint();
        const QPoint at(
            submitForm->x() + submitForm->width() / 2 - hint.width() / 2, submitForm->y() + submitForm->height() + 24);
        smartMove(&progress, at, hint);
        progress.show();
        progress.setValue(0);
        progress.setValue(1);

        QByteArray data;
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            data = in.readAll();
        in.close();
        progress.setValue(3);

        const ExportTexts::PdfCheck check = ExportTexts::checkPdf(data);
        QString status = ExportTexts::pdfCheckStatus(check);
        bool sent = false;
        if (check == ExportTexts::PdfCheck::Ok) {
            progress.startTimer(1000);
            sent = edcTask && edcTask->requestSubmitPDF(data, QFileInfo(file).fileName());
            status = sent ? tr("transmitted") : tr("failed: %1").arg(edcTask ? edcTask->requestErrorText : QString());
            progress.stopTimer();
        }
        cancelled = progress.wasCanceled();
        if (progress.isVisible())
            progress.setValue(60);
        submitForm->updateStatus(i, status, sent ? checkIcon() : crossIcon());
    }
    longJob = false;
    idleClock.restart();
}
