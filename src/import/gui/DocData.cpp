/*
 * Turns a PDF into a table of page keys, one "|"-separated text line per page, and gives access to
 * the fields by row and column. readPDF() fills the lines from the barcodes and the default keys,
 * so setDefaultKeys() has to come first. Reads go through getKey(), which in import mode 0 can put
 * the default keys in place of a page's own. Writes go through setField(), which rebuilds the
 * stored line.
 */
#include "import/gui/DocData.h"

#include "import/gui/DocReader.h"
#include "widgets/MesgForm.h"

#include <QApplication>

DocData::DocData()
    : reader(new DocReader)
{
    reader->clear();
    // The order matches the columns of cell() and setCell(). Status is column 3 there but has no
    // header, so numCols() is 3.
    headers << tr("Patient") << tr("Plate/Page") << tr("Visit/Assessment");
}

DocData::~DocData()
{
    delete reader;
}

void DocData::setDefaultKeys(int study, qint64 patient, int visit, int plate)
{
    studyNumber = study;
    defaultPatient = patient;
    defaultVisit = visit;
    defaultPlate = plate;
}

// The headers stay, and badStudies is reset by the next readPDF() instead.
void DocData::clear()
{
    rows.clear();
    reader->clear();
    studyNumber = -1;
    defaultPatient = -1;
    defaultVisit = -1;
    defaultPlate = -1;
    importMode = 1;
}

void DocData::showMessage(QMessageBox::Icon icon, const QString &text, bool wrap)
{
    MesgForm form(QApplication::activeWindow());
    form.setWindowTitle(tr("Ostrella - Import Patient CRFs"));
    form.setIcon(icon);
    form.setMesg(text, wrap);
    const QSize hint = form.sizeHint();
    form.setMinimumSize(hint.width() + 40, hint.height() + 10);
    form.exec();
}

// Returns the number of pages, or 0 after telling the user why there are none. Lines are appended
// to rows, so the table has to be empty at the start; DocForm makes a new DocData for each file.
int DocData::readPDF(const QString &file)
{
    reader->clear();
    badStudies = 0;
    emit RunLongJob(true);
    const bool ok = reader->readPDF(file, QStringLiteral("Ostrella"), QString(), true);
    emit RunLongJob(false);
    const QString fileHtml = file.toHtmlEscaped();

    if (!ok || reader->numImages() == 0) {
        reader->clear();
        QString text = reader->getErrMsg();
        if (text.isEmpty())
            text = tr("Error: unable to read file:<br><b>") + fileHtml + QStringLiteral("</b>");
        else if (reader->aborted)
            text += tr("<br><p align=\"left\"><b><font color=\"red\">No pages were imported.</b></p>");
        showMessage(QMessageBox::Critical, text, true);
        return 0;
    }

    int firstBad = -1;
    for (int i = 0; i < reader->numImages(); ++i) {
        QString status;
        QString patient;
        QString visit = reader->getVisit(i);
        QString plate = reader->getPlate(i);
        const QString image = reader->getImage(i);
        const QString study = reader->getStudy(i);
        // A page without a study in its barcode is taken as one of the current study. With study
        // 12 current, a page coded for study 15 gets status 5 and no patient, and counts in
        // badStudies.
        if (!study.isEmpty() && study.toInt() != studyNumber) {
            status = QString::number(DocKey_OtherStudy);
            if (badStudies++ == 0)
                firstBad = study.toInt();
        } else {
            if (defaultPatient >= 0)
                patient = QString::number(defaultPatient);
            // The default visit and plate are used only if the barcode gave neither. With defaults
            // of patient 1001, visit 2 and plate 7, such a page becomes "1001|7|2||image", but one
            // coded with plate 5 alone keeps plate 5 and an empty visit.
            if (visit.isEmpty() && plate.isEmpty() && defaultPlate > 0) {
                visit = QString::number(defaultVisit);
                plate = QString::number(defaultPlate);
            }
        }
        // Plate comes before visit here. The image is last because getImage() takes everything
        // after the fourth "|", so an image text may itself contain one.
        rows.append(patient + QLatin1Char('|') + plate + QLatin1Char('|') + visit + QLatin1Char('|') + status
            + QLatin1Char('|') + image);
    }

    // The file is refused only if every page belongs to another study. In a mixed file those pages
    // stay in the table with their status.
    if (badStudies == numRows()) {
        reader->clear();
        showMessage(QMessageBox::Critical,
            tr("All pages in file:<br><b>%1</b><br>are bar coded for Vessaro study <b>%2</b>, and can not "
               "be<br>imported into Vessaro study <b>%3</b> - the current study.<br><br>The import process was "
               "aborted.<p align=\"left\"><b><font color=\"red\">No pages were imported.</b></p>")
                .arg(fileHtml)
                .arg(firstBad)
                .arg(studyNumber),
            false);
        return 0;
    }
    if (!reader->getErrMsg().isEmpty())
        showMessage(QMessageBox::Warning,
            tr("<b>%1</b> pages read from file:<br><b>%2</b><br>with warning message:<br><br><b>%3</b><br><br>Please "
               "check the PDF file!")
                .arg(numRows())
                .arg(fileHtml, reader->getErrMsg()),
            false);
    return numRows();
}

QString DocData::getHeader(int column) const
{
    return column >= 0 && column < headers.size() ? headers.at(column) : QString();
}

// In import mode 0 with a default plate, the first three fields are replaced in the returned copy:
// "|5|3|1|img" reads as "1001|7|2|1|img" with the defaults 1001, plate 7 and visit 2. The stored
// line is untouched, so a page's own keys show again in the other modes. A row out of range gives
// an empty string.
QString DocData::getKey(int row, bool withDefaults) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QString &line = rows.at(row);
    if (withDefaults && importMode == 0 && defaultPlate > 0)
        return QStringLiteral("%1|%2|%3|").arg(defaultPatient).arg(defaultPlate).arg(defaultVisit)
            + line.section(QLatin1Char('|'), 3);
    return line;
}

QString DocData::field(int row, int number) const
{
    return getKey(row, true).section(QLatin1Char('|'), number, number);
}

QString DocData::getPatient(int row) const
{
    return field(row, 0);
}

QString DocData::getPlate(int row) const
{
    return field(row, 1);
}

QString DocData::getVisit(int row) const
{
    return field(row, 2);
}

QString DocData::getStatus(int row) const
{
    return field(row, 3);
}

QString DocData::getImage(int row) const
{
    return getKey(row, true).section(QLatin1Char('|'), 4);
}

QString DocData::cell(int row, int column) const
{
    switch (column) {
    case 0:
        return getPatient(row);
    case 1:
        return getPlate(row);
    case 2:
        return getVisit(row);
    case 3:
        return getStatus(row);
    default:
        return QString();
    }
}

// number has to be 0 to 3. The line is cut into exactly five parts, with empty ones for missing
// fields, so the other fields and the image keep their places. Typing "12|3" stores "12?3".
void DocData::setField(int row, int number, const QString &text)
{
    if (row < 0 || row >= rows.size() || rows.at(row).isEmpty())
        return;
    const QString &line = rows.at(row);
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << line.section(QLatin1Char('|'), i, i);
    parts << line.section(QLatin1Char('|'), 4);
    // A "|" would split the line anew: it never reaches a key field.
    QString value = text;
    value.replace(QLatin1Char('|'), QLatin1Char('?'));
    parts[number] = value;
    rows[row] = parts.join(QLatin1Char('|'));
}

// Ignored in import mode 0, where the grid can show the default keys and an edit would change the
// page's own key out of sight. The same holds for plate and visit, but not for status, which is
// the page's own in each mode.
void DocData::setPatient(int row, const QString &text)
{
    if (importMode != 0)
        setField(row, 0, text);
}

void DocData::setPlate(int row, const QString &text)
{
    if (importMode != 0)
        setField(row, 1, text);
}

void DocData::setVisit(int row, const QString &text)
{
    if (importMode != 0)
        setField(row, 2, text);
}

void DocData::setStatus(int row, const QString &text)
{
    setField(row, 3, text);
}

void DocData::setCell(int row, int column, const QString &text)
{
    switch (column) {
    case 0:
        setPatient(row, text);
        break;
    case 1:
        setPlate(row, text);
        break;
    case 2:
        setVisit(row, text);
        break;
    case 3:
        setStatus(row, text);
        break;
    default:
        break;
    }
}

// Pages already selected have another status and are not counted, so this is the number still open
// to selection. An empty status reads as 0, which is DocKey_Invalid.
int DocData::numIdentified() const
{
    int n = 0;
    for (int r = 0; r < numRows(); ++r)
        n += getStatus(r).toInt() == DocKey_Identified;
    return n;
}

int DocData::numChecked() const
{
    int n = 0;
    for (int r = 0; r < numRows(); ++r)
        n += getStatus(r).toInt() == DocKey_Selected;
    return n;
}

bool DocData::isKeySelected(qint64 patient, int visit, int plate) const
{
    for (int r = 0; r < numRows(); ++r) {
        if (getStatus(r).toInt() != DocKey_Selected)
            continue;
        bool okP = false, okV = false, okL = false;
        const qint64 p = getPatient(r).toLongLong(&okP);
        const int v = getVisit(r).toInt(&okV);
        const int l = getPlate(r).toInt(&okL);
        // The ok flags matter because an empty field converts to 0: without them a page with no
        // visit would match visit 0.
        if (okP && okV && okL && p == patient && v == visit && l == plate)
            return true;
    }
    return false;
}
