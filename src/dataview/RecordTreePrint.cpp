// Printing, saving as PDF and mailing from the record tree: the pages
// around the open node, the task set, or blank CRF books made from patient,
// visit and page ranges.
#include "dataview/RecordTree.h"

#include "app/core/AppInfo.h"
#include "dataview/ImgView.h"
#include "dataview/PrintForm.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "output/gui/EdcPrint.h"
#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/ExternalPrograms.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

namespace {

// A blank-CRF run never makes more pages than this.
constexpr qint64 blankPageLimit = 100000;
// Exclusive upper bound for patient ids. A range whose high end reaches it is passed over whole,
// not clipped, both when pages are counted in idsBelow and when printBlankCrfs walks the ids; the
// two tests must stay alike or the bound no longer covers the walk.
constexpr unsigned long long patientIdEnd = 1ull << 48;

// Plate comes before visit in the key: patient 1001, plate 5, visit 10 gives "1001|5|10". Both are
// plain ints, so swapped arguments would compile and name another page.
QString pageKey(qint64 id, int plate, int visit)
{
    return QStringLiteral("%1|%2|%3").arg(id).arg(plate).arg(visit);
}

// The visits a visit text names, in the order written, each once. "*" is the
// first visit of every visit-map entry; a range takes the visits of the map
// inside it (up to 65535), found by intersecting spans, never value by value
// over the text's range.
QList<int> blankVisits(const VisitMap &map, const QString &text, int &ranges)
{
    QList<int> out;
    QSet<int> seen;
    ranges = 0;
    if (text.trimmed() == QLatin1String("*")) {
        // Counts as one range, so the caller takes one progress step for it.
        ranges = 1;
        for (const VisitRecord *entry : map.records) {
            if (entry && entry->visit >= 0 && !seen.contains(entry->visit)) {
                seen.insert(entry->visit);
                out.append(entry->visit);
            }
        }
        return out;
    }
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    // Text that does not parse gives an empty list with ranges still 0; the caller then finds no
    // visits and ends up at its "no CRFs" question.
    if (!list.updateList(text, pos))
        return out;
    ranges = list.size();
    for (int i = 0; i < list.size(); ++i) {
        const unsigned lo = list.at(i)->low;
        const unsigned hi = qMin(list.at(i)->high, 65535u);
        if (lo > hi)
            continue;
        // Spans are visited in the map's order, which need not be ascending, so the matches of one
        // range are collected and sorted first. Text "20-30,5-8" still puts 20-30 ahead of 5-8,
        // because the sort works within a range.
        QList<int> inRange;
        for (const auto &span : map.allVisits) {
            const unsigned a = qMax(lo, span.first);
            const unsigned b = qMin(hi, span.second);
            // For the range 5-20 and the spans 1-10 and 15-30 this tries 5-10 and 15-20. A span
            // outside the range gives a > b and no turn at all. Since b is at most 65535, v cannot
            // wrap.
            for (unsigned v = a; a <= b && v <= b; ++v)
                if (!seen.contains(int(v)) && map.getVisitRecord(int(v)))
                    inRange.append(int(v));
        }
        std::sort(inRange.begin(), inRange.end());
        // seen is filled only here, so a visit lying in two overlapping spans may stand twice in
        // inRange; the second one is dropped now.
        for (int v : inRange)
            if (!seen.contains(v)) {
                seen.insert(v);
                out.append(v);
            }
    }
    return out;
}

// The number of ids of the list's ranges (those ending below 2^48) that are
// below `end`.
qint64 idsBelow(const Q_UINT64RangeList &ids, unsigned long long end)
{
    qint64 n = 0;
    for (int i = 0; i < ids.size(); ++i) {
        const Q_UINT64Range *r = ids.at(i);
        if (r->high >= patientIdEnd || r->low >= end)
            continue;
        // Both ends count: for the range 5-20 and end 10 this is min(20, 9) - 5 + 1 = 5 ids. The
        // test above keeps low under end, so the difference cannot go below zero.
        n += qint64(qMin(r->high, end - 1) - r->low + 1);
        // The caller only needs to know that the limit is passed, so the sum stops here and stays
        // far from overflow. Ids in overlapping ranges are counted once per range, which makes the
        // result an upper bound for the walk.
        if (n > blankPageLimit)
            return n;
    }
    return n;
}

} // namespace

void RecordTree::slotPrint()
{
    doPrint(false, QString());
}

void RecordTree::slotSave()
{
    doPrint(true, QString());
}

// Returns true once something was handed to the printer and false when the user backs out or
// nothing is printed. slotEmail passes this answer on, so a cancelled form must not come back as
// true.
bool RecordTree::doPrint(bool saveToPdf, const QString &pdfName)
{
    if (!study)
        return false;
    const QTreeWidgetItem *current = currentItem();
    bool optPage = false, optVisit = false, optOpen = false, optPatient = false;
    if (plateItem) {
        optPage = optVisit = optOpen = optPatient = true;
    } else if (patientItem) {
        optPatient = true;
        // With a patient but no page open, the choice for open visits needs at least one shown and
        // expanded visit, and the single-visit choice needs a visit as the selected item.
        for (int i = 0; i < patientItem->childCount(); ++i) {
            const QTreeWidgetItem *v = patientItem->child(i);
            if (!v->isHidden() && isItemExpanded(v))
                optOpen = true;
        }
        optVisit = current && itemDepth(current) == 2;
    }
    const bool optTask = task && task->taskCount() > 0;
    // With nothing open and no task the only thing left to print is blank CRFs, so the form is
    // shown in that reduced shape instead.
    if (!optPage && !optVisit && !optOpen && !optPatient && !optTask)
        return doPrintBlankCrfs(saveToPdf, pdfName);

    EdcUserPerm *perm = study->getUserPerm();
    PrintForm form(saveToPdf, this);
    form.setAvailable(true, optPatient);
    form.setEnableOpt(optPage, optVisit, optOpen, optPatient, optTask);
    form.setPrintPerm(perm && perm->bookmark_pdf, perm && perm->print_data, perm && perm->print_image);
    form.setPdfFileName(pdfName);
    form.setMinimumSize(form.sizeHint());
    // The same form object is shown again after a blank-CRF run that answers 0, so the user's
    // entries are still there to be changed. A normal print leaves the loop by break.
    for (;;) {
        if (form.exec() != QDialog::Accepted)
            return false;
        if (!form.isBlankCrfsMode())
            break;
        QString ids = form.getIdList();
        QString visits = form.getVisitList();
        QString pages = form.getPageList();
        // Blank entries get defaults: the open patient for the ids, and "*" for visits and pages.
        // Without an open patient the ids stay empty.
        if (ids.isEmpty() && patientItem)
            ids = QString::number(patientKey(patientItem));
        if (visits.isEmpty())
            visits = QStringLiteral("*");
        if (pages.isEmpty())
            pages = QStringLiteral("*");
        const QString file = saveToPdf ? form.getPdfFileName() : QString();
        const int n = printBlankCrfs(
            file, ids, visits, pages, form.isPrintVnum(), form.isPrintOptVisits(), form.isPrintOptPlates());
        // A positive count means printed and a negative one means ended by the user; 0 goes round
        // to the form again.
        if (n != 0)
            return n > 0;
    }

    const int plateOpt = form.getPlateOpt();
    const int printOpt = form.getPrintOpt();
    const int outputOpt = form.getOutputOpt();
    const bool allImages = form.printAllImages();

    // The printout is made from the server's copy: unsaved edits of the
    // open page are not in it.
    if (valueChanged && (printOpt & 1) && printOpt != 8) {
        // The flag may be out of date, so the image view is asked again before the user is
        // bothered. The answer is stored back in the member, and without a view it becomes false.
        valueChanged = imageView ? imageView->isValueChanged() : false;
        if (valueChanged) {
            AskForm ask(this);
            ask.setMesg(AppInfo::clientName() + tr(" - Confirm"),
                tr("There are unsaved changes on the current page which will not be included if you continue."),
                tr("Continue - and print the previous version of this page?"), true);
            ask.setButtonLabel(tr("Yes"), tr("No"));
            if (ask.exec() != 1)
                return false;
        }
    }

    EdcPrint printer(study.data());
    printer.setExpPlates(form.getExpPlates());
    if (outputOpt != 0)
        printer.setOutputFile(form.getPdfFileName());

    QStringList keys;
    // Collects one key for each child page of the visit, in tree order. A null visit adds nothing.
    const auto addVisit = [&](const QTreeWidgetItem *visit) {
        for (int i = 0; visit && i < visit->childCount(); ++i)
            keys.append(pageKey(patientKey(visit->parent()), numberKey(visit->child(i)), numberKey(visit)));
    };
    // The choices are 0 the open page, 1 one visit, 2 the expanded visits, 3 all visits that are
    // not hidden, and 4 the task set.
    switch (plateOpt) {
    case 0:
        if (plateItem && plateItem->parent())
            printer.setRecord(quint64(patientKey(plateItem->parent()->parent())), unsigned(numberKey(plateItem)),
                unsigned(numberKey(plateItem->parent())));
        break;
    case 1:
        // The open page decides the visit; the selected item counts only when no page is open.
        if (plateItem)
            addVisit(plateItem->parent());
        else if (current && itemDepth(current) == 2)
            addVisit(current);
        break;
    case 2:
    case 3:
        for (int i = 0; patientItem && i < patientItem->childCount(); ++i) {
            const QTreeWidgetItem *v = patientItem->child(i);
            if (!v->isHidden() && (plateOpt == 3 || isItemExpanded(v)))
                addVisit(v);
        }
        break;
    case 4:
        // The two RunLongJob signals bracket the job. A new way out between them would leave the
        // listeners in the long-job state.
        emit RunLongJob(true);
        printer.printTask(outputOpt, printOpt, task.data(), allImages);
        emit RunLongJob(false);
        return true;
    default:
        break;
    }
    if (!keys.isEmpty())
        printer.setRecords(keys);
    printer.print(outputOpt, printOpt, allImages);
    return true;
}

bool RecordTree::doPrintBlankCrfs(bool saveToPdf, const QString &pdfName)
{
    PrintForm form(saveToPdf, this);
    form.setPdfFileName(pdfName);
    form.setAvailable(false, false);
    form.setMinimumSize(form.sizeHint());
    // The same retry rule as in doPrint: 0 shows the form again with its entries. No patient is
    // open on this path, so the id text is passed as typed, with no default.
    for (;;) {
        if (form.exec() != QDialog::Accepted)
            return false;
        QString visits = form.getVisitList();
        QString pages = form.getPageList();
        if (visits.isEmpty())
            visits = QStringLiteral("*");
        if (pages.isEmpty())
            pages = QStringLiteral("*");
        const int n = printBlankCrfs(saveToPdf ? form.getPdfFileName() : QString(), form.getIdList(), visits, pages,
            form.isPrintVnum(), form.isPrintOptVisits(), form.isPrintOptPlates());
        if (n != 0)
            return n > 0;
    }
}

// Returns the number of CRFs printed, 0 when the user wants to try other ranges, and -1 when the
// command ended by Cancel or No. The order matters: the page count is bounded from the ranges
// alone before a single record is made, and records exist only from the id walk on, so only later
// exits have to release them.
int RecordTree::printBlankCrfs(const QString &pdfName, const QString &ids, const QString &visits, const QString &pages,
    bool printVisitNumbers, bool optionalVisits, bool optionalPlates)
{
    if (!study)
        return -1;
    const QString title = AppInfo::clientName() + (pdfName.isEmpty() ? tr(" - Print") : tr(" - Save As PDF"));
    // The command's questions: Yes goes on, No ends it.
    const auto askYesNo = [this, &title](const QString &text, const QString &question) {
        AskForm ask(this);
        ask.setMesg(title, text, question, true);
        ask.setButtonLabel(tr("Yes"), tr("No"));
        return ask.exec() == 1;
    };
    QProgressDialog progress(QApplication::activeWindow());
    progress.setWindowTitle(title);
    progress.setLabelText(tr("Printing..."));
    progress.setCancelButtonText(tr("Cancel"));
    progress.setRange(0, 10000);
    progress.setMinimumSize(350, 150);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    int value = 0;
    // One step per range or id. The value stops at 9900 because reaching the maximum makes
    // QProgressDialog reset itself, which would hide it in the middle of a long run. processEvents
    // lets a click on Cancel arrive before it is tested.
    const auto step = [&]() {
        if (value < 9900)
            ++value;
        progress.setValue(value);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    progress.setLabelText(tr("Preparing CRFs..."));

    QList<Record *> records;
    const auto release = [&records]() {
        qDeleteAll(records);
        records.clear();
    };

    int visitRanges = 0;
    const VisitMap map = study->visitMap;
    const QList<int> visitList = blankVisits(map, visits, visitRanges);
    for (int i = 0; i < visitRanges; ++i)
        if (!step())
            return -1;

    const bool allPlates = pages.trimmed() == QLatin1String("*");
    Q_UINT32RangeList plateRanges;
    unsigned int pos = 0;
    if (!allPlates)
        plateRanges.updateList(pages, pos);
    // The limit of 501 holds for typed page ranges; "*" lets through whatever plates the visit map
    // lists.
    const auto plateAllowed
        = [&](int plate) { return allPlates || (plate <= 501 && plateRanges.isInRange(unsigned(plate))); };

    Q_UINT64RangeList idRanges;
    pos = 0;
    idRanges.updateList(ids, pos);
    for (int i = 0; i < idRanges.size(); ++i)
        if (!step())
            return -1;

    // The visit and plate pairs to print, each with the ids its plate's
    // patient-id field can hold.
    struct Pair
    {
        int visit;
        int plate;
        // Exclusive: ten to the power of the field's display length. A length of 4 gives 10000, so
        // ids up to 9999 get this page.
        unsigned long long idEnd;
    };
    QList<Pair> pairs;
    qint64 total = 0;
    unsigned long long widest = 0;
    for (int visit : visitList) {
        const VisitRecord *entry = map.getVisitRecord(visit);
        if (!entry || !(entry->isReqVisit() || optionalVisits))
            continue;
        QList<int> plates = entry->reqPlates;
        if (optionalPlates) {
            plates += entry->optPlates;
            if (entry->missPlate > 0)
                plates.append(entry->missPlate);
        }
        // A plate named both as required and as optional for the visit is printed once.
        QSet<int> seen;
        for (int plate : plates) {
            if (seen.contains(plate) || !plateAllowed(plate))
                continue;
            seen.insert(plate);
            Plate *def = study->getPlate(unsigned(plate));
            Field *idField = def ? def->getField(6) : nullptr;
            if (!idField)
                continue;
            // Fifteen digits are enough, as 10^15 already lies above the 2^48 id limit, and the
            // cap keeps the product well inside 64 bits.
            const unsigned len = qMin(idField->getDisplayLen(), 15u);
            unsigned long long end = 1;
            for (unsigned k = 0; k < len; ++k)
                end *= 10;
            pairs.append({ visit, plate, end });
            widest = qMax(widest, end);
            total += idsBelow(idRanges, end);
            // Too many pages is answered like too few: the dialog comes back
            // with the user's ranges and switches, to be narrowed.
            if (total > blankPageLimit) {
                // The bar is application modal, so it is closed before the question is shown. Yes
                // gives 0 and brings the form back, No gives -1.
                progress.close();
                return askYesNo(
                           tr("More than %1 blank CRFs match the chosen patients, visits and pages.<br>Please choose "
                              "fewer patients, visits or pages.")
                               .arg(blankPageLimit),
                           tr("Try again?"))
                    ? 0
                    : -1;
            }
        }
    }

    // Only ids that fit some plate's field are walked, so the walk is no
    // longer than the page count just bounded.
    for (int i = 0; i < idRanges.size(); ++i) {
        const Q_UINT64Range *r = idRanges.at(i);
        if (r->high >= patientIdEnd || r->low >= widest)
            continue;
        const unsigned long long high = qMin(r->high, widest - 1);
        for (unsigned long long id = r->low; id <= high; ++id) {
            bool before = false;
            // An id that an earlier range already produced is skipped: with "1-5,3-8" the second
            // range adds only 6, 7 and 8. An earlier range reaching the 2^48 limit was never
            // walked, so it must not hide ids here.
            for (int j = 0; j < i && !before; ++j)
                before = id >= idRanges.at(j)->low && id <= idRanges.at(j)->high && idRanges.at(j)->high < patientIdEnd;
            if (before)
                continue;
            if (!step()) {
                release();
                return -1;
            }
            // Pairs run inside the id loop, so the pages of one patient stay together, in visit
            // order. An id too long for a plate's field gets no page of that plate, and a null
            // record is left out.
            for (const Pair &p : pairs)
                if (id < p.idEnd)
                    if (Record *rec = newRecord(qint64(id), p.plate, p.visit, 3, 0))
                        records.append(rec);
            if (id == high)
                break;
        }
    }
    // Reaching the maximum hides the bar under Qt's defaults, before the question below appears.
    progress.setValue(10000);

    const auto yesNo = [this](bool on) { return on ? tr("Yes") : tr("No"); };
    QString text;
    QString question;
    if (records.isEmpty()) {
        text = tr("There are no CRFs that meet the specification.");
        question = tr("Try again?");
    } else if (!isWebClient()) {
        text = tr("Number of blank CRFs to print: <b>%1</b><br>Print visit number on CRFs: <b>%2</b><br>Include "
                  "optional visits: <b>%3</b><br>Include optional plates: <b>%4</b>")
                   .arg(records.size())
                   .arg(yesNo(printVisitNumbers), yesNo(optionalVisits), yesNo(optionalPlates));
        question = tr("Continue - and print the CRFs?");
    }
    // One question serves both cases. After Yes an empty list returns 0 for another try, and a
    // filled one goes on to print. In the web client a filled list has no text and is printed
    // without asking.
    if (!text.isEmpty()) {
        if (!askYesNo(text, question)) {
            release();
            return -1;
        }
    }
    if (records.isEmpty())
        return 0;

    const int count = int(records.size());
    EdcPrint printer(study.data());
    printer.setOutputFile(pdfName);
    emit RunLongJob(true);
    // The printer takes the records over and releases them with itself.
    printer.printBlankCrfs(records, printVisitNumbers);
    // Only the pointers are dropped. Calling release here would delete records that the printer
    // now owns, and they would be freed twice.
    records.clear();
    emit RunLongJob(false);
    progress.close();
    return count;
}

void RecordTree::slotEmail()
{
    EmailForm *mail = emailWin.data();
    if (!study || !task || !mail)
        return;
    mail->setEnableOpt(printEnabled, bookmarkEnabled, task->recordCount != 0);
    mail->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (mail->exec() != QDialog::Accepted)
        return;
    const int option = mail->getEmailOpt();
    // Only 1 to 3 are handled by the callback below, where 3 is the fall-through case.
    if (option < 1 || option > 3)
        return;
    // An address the packer could read as an option is refused before any
    // page is written.
    if (!isSafeAddress(mail->getMailTo())) {
        MesgForm box(this);
        box.setWindowTitle(AppInfo::clientName() + tr(" - Email"));
        box.setIcon(QPixmap());
        // The line with the typed address is escaped, so characters such as < in it show as text
        // and not as markup.
        box.setMesg(mail->getSummary() + QStringLiteral("<br><br>") + tr("Unable to send above email.")
                + QStringLiteral("<br>") + tr("Invalid email address: %1").arg(mail->getMailTo()).toHtmlEscaped(),
            true);
        box.setMinimumSize(box.sizeHint());
        box.setModal(true);
        box.exec();
        return;
    }
    // The attachment is written in the mail's own folder and removed once
    // the mail packer has run, sent or not.
    mailPdf(this, mail, QStringLiteral("pages.pdf"), [&](const QString &path) {
        // The path is preset in the print form, and the user still chooses there which pages go
        // into the PDF.
        if (option == 1)
            return doPrint(true, path);
        if (option == 2)
            return openBookmark(path);
        return task->doPrintTaskSet(path);
    });
}
