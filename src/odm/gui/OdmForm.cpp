/*
 * Runs the dialog in which an ODM export is set up and signals when the export should start.
 * exec() fills the table from the study; edits then pass through slotCheckVisit and
 * slotCheckFormSelection into slotEnableExport, which decides whether exportBtn can be pressed.
 * The ticks in the first column and the count kept as text in selCnt are shared state, so code
 * that changes ticks with the table's signals blocked must update selCnt and exportBtn itself.
 * setStudy has to come before exec(). getStudyEvents finally turns the typed visit ranges into
 * single pairs of visit and form.
 */
#include "odm/gui/OdmForm.h"

#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "odm/gui/OdmProgressDialog.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/DndTableWidget.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Column positions of pvTbl. The column count and the order of the header labels in the
// constructor have to match them.
enum Column { CheckColumn = 0, IdColumn = 1, PlateColumn = 2, DescColumn = 3, VisitColumn = 4 };

// The visit range of a visit-range label: the text before its first blank.
QString rangePart(const QString &label)
{
    // A label such as "3-5 - Follow-up" gives "3-5"; a label without a blank is returned whole.
    const qsizetype blank = label.indexOf(QLatin1Char(' '));
    return blank < 0 ? label : label.left(blank);
}

// "3-3" and "3~3" name one visit.
QString simplified(const QString &range)
{
    for (const QChar mark : { QLatin1Char('-'), QLatin1Char('~') }) {
        // A mark that is missing or occurs more than once is passed over. "3-3" splits into two
        // equal parts and gives "3", while "3-5" has different parts, leaves the loop and comes
        // back unchanged.
        if (range.count(mark) != 1)
            continue;
        const QStringList parts = range.split(mark);
        if (parts.at(0) == parts.at(1))
            return parts.at(0);
        break;
    }
    return range;
}

bool isAll(const QString &text)
{
    return text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
}

bool hasCheckBox(const QTableWidgetItem *item)
{
    // An item shows a box only while it holds data for CheckStateRole. checkState() also reports
    // Unchecked for an item without that data, so this test is what tells an unticked row from a
    // row that cannot be ticked.
    return item && item->data(Qt::CheckStateRole).isValid();
}

bool isChecked(const QTableWidgetItem *item)
{
    return hasCheckBox(item) && item->checkState() == Qt::Checked;
}

void removeCheckBox(QTableWidgetItem *item)
{
    // An invalid QVariant takes the box away, where Qt::Unchecked would leave an empty one to
    // tick. slotCheckVisit brings the box back by setting a check state again.
    if (item)
        item->setData(Qt::CheckStateRole, QVariant());
}
} // namespace

OdmForm::OdmForm(QWidget *parent)
    : QDialog(parent)
{
    // The rest of the constructor uses the widgets that setupUi creates, so this call has to stay
    // ahead of them.
    setupUi(this);
    installOdmProgressDialog();
    QPalette red = msgLbl->palette();
    // A palette keeps separate colours for each group; setting all three keeps messages red when
    // the window loses focus or the label is disabled.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(group, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    selCnt->setEnabled(false);
    selCntLbl->setEnabled(false);
    exportBtn->setEnabled(false);

    pvTbl = new DndTableWidget(false, pvFm);
    pvTbl->setObjectName(QStringLiteral("pvTbl"));
    pvTbl->setColumnCount(5);
    pvTbl->setHorizontalHeaderLabels(
        { QStringLiteral(" "), tr("FormID"), tr("Form#"), tr("Form Description"), tr("Study Events") });
    // The hidden column holds the zero-padded form number by which populateTable sorts the rows.
    pvTbl->setColumnHidden(IdColumn, true);
    pvTbl->setCornerButtonEnabled(false);
    // With this policy the table emits customContextMenuRequested on a right-click, and
    // slotColumnContextMenu opens the visit lookup from there.
    pvTbl->setContextMenuPolicy(Qt::CustomContextMenu);
    pvTbl->verticalHeader()->hide();
    pvTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pvTbl->horizontalHeader()->setHighlightSections(false);
    pvTbl->horizontalHeader()->setStretchLastSection(true);
    pvTbl->setSelectionMode(QAbstractItemView::SingleSelection);
    pvTbl->setSelectionBehavior(QAbstractItemView::SelectItems);
    pvTbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *box = new QVBoxLayout(pvFm);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(1);
    box->addWidget(pvTbl);
    pvFm->setLineWidth(0);
    // The meta data box is never narrower than its long title, which tells
    // how the study events are changed.
    metaBox->setMinimumWidth(qMax(metaBox->minimumWidth(), metaBox->minimumSizeHint().width()));

    // slotToggleSite and the getters go by index, 0 for subjects and 1 for sites, so the order of
    // the two items matters and their translated text does not.
    spBox->addItem(tr("Subjects"));
    spBox->addItem(tr("By Sites"));
    spBox->setCurrentIndex(0);

    connect(exportBtn, &QPushButton::clicked, this, &OdmForm::slotExport);
    connect(cancelBtn, &QPushButton::clicked, this, &OdmForm::slotCancel);
    connect(clearBtn, &QPushButton::clicked, this, &OdmForm::slotClear);
    connect(selBtn, &QPushButton::clicked, this, &OdmForm::slotSelectAll);
    connect(deselBtn, &QPushButton::clicked, this, &OdmForm::slotDeselectAll);
    connect(resetBtn, &QPushButton::clicked, this, &OdmForm::slotResetAll);
    connect(fileBtn, &QToolButton::clicked, this, &OdmForm::slotSelectFile);
    connect(styleBtn, &QToolButton::clicked, this, &OdmForm::slotSelectStyle);
    connect(siteBtn, &QToolButton::clicked, this, &OdmForm::slotSiteLookup);
    connect(spBox, &QComboBox::currentIndexChanged, this, &OdmForm::slotToggleSite);
    connect(spVal, &QLineEdit::textChanged, this, &OdmForm::slotClearMesg);
    connect(fileVal, &QLineEdit::textChanged, this, &OdmForm::slotClearMesg);
    connect(dataBox, &QGroupBox::toggled, this, &OdmForm::slotEnableExport);
    // A change to one cell fires both of the table's signals. slotCheckVisit acts on VisitColumn
    // and slotCheckFormSelection on CheckColumn, and each returns at once for other columns.
    connect(pvTbl, &QTableWidget::cellChanged, this, &OdmForm::slotCheckVisit);
    connect(pvTbl, &QTableWidget::itemChanged, this, &OdmForm::slotCheckFormSelection);
    connect(pvTbl, &QWidget::customContextMenuRequested, this, &OdmForm::slotColumnContextMenu);
    // The index was set before the connection was made, so the placeholder text and the state of
    // siteBtn are set by this direct call.
    slotToggleSite();
}

OdmForm::~OdmForm() = default;

void OdmForm::setStudy(Study *s)
{
    // populateTable does nothing while the table has rows, so the old rows must go for the next
    // exec() to show the new study. Removing from the bottom up keeps the numbers of the remaining
    // rows valid.
    study = s;
    for (int row = pvTbl->rowCount() - 1; row >= 0; --row)
        pvTbl->removeRow(row);
}

// Called for every study opened: the lookup offers the open study's sites
// only, and none when the user may see no site of it.
void OdmForm::setSiteList(const QStringList &sites)
{
    if (siteLookup && sites == siteList)
        return;
    siteList = sites;
    if (sites.isEmpty()) {
        // slotSiteLookup and the next call of this method test the pointer to see whether a lookup
        // exists, so it must be null after the delete.
        delete siteLookup;
        siteLookup = nullptr;
        return;
    }
    // The lookup is made once and refilled afterwards. Connecting only here keeps one pick from
    // reaching slotSiteSelected several times.
    if (!siteLookup) {
        siteLookup = new LookForm(this, true);
        siteLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Sites..."));
        connect(siteLookup, &LookForm::ValueSelected, this, &OdmForm::slotSiteSelected);
    }
    siteLookup->clear();
    siteLookup->addValueList(sites);
}

int OdmForm::exec()
{
    // The table and studyLbl are filled before the seam is asked, because noteShown is passed the
    // label's text and the getters read the table in either case.
    populateTable();
    int answer = 0;
    // When an answer is waiting, the dialog is not shown: the answer becomes the result, and 1
    // also emits OdmExportStart without going through slotExport.
    if (ModalSeam::takeNextAnswer(QStringLiteral("OdmForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("OdmForm"), windowTitle(), studyLbl->text());
        setResult(answer);
        if (answer == 1)
            emit OdmExportStart();
        return answer;
    }
    return QDialog::exec();
}

// --- the table ---

void OdmForm::populateTable()
{
    // Another exec() with the same study keeps the rows, and with them the user's ticks and edited
    // visits.
    if (!study || pvTbl->rowCount() > 0)
        return;
    studyLbl->setText(QStringLiteral("%1 - %2").arg(study->getNumber()).arg(study->getName()));
    selCnt->setText(QStringLiteral("0"));
    selCntLbl->setText(tr("selected"));
    // With signals on, setting a visit cell would run slotCheckVisit, which ticks a row whose
    // visits match, and the forms would start out selected.
    const bool blocked = pvTbl->blockSignals(true);
    for (const Plate *plate : study->plates) {
        const int number = int(plate->getNumber());
        if (number > 500)
            continue;
        const QStringList labels = study->visitMap.getRangeLabels(number);
        if (labels.isEmpty())
            continue;
        visitRanges.insert(number, labels);
        const int row = pvTbl->rowCount();
        pvTbl->insertRow(row);
        const auto item = [](const QString &text, Qt::ItemFlags flags) {
            auto *i = new QTableWidgetItem(text);
            i->setFlags(flags);
            return i;
        };
        const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        auto *check = item(QString(), plain | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Unchecked);
        pvTbl->setItem(row, CheckColumn, check);
        // Items sort as text, so the padding is what gives numeric order: "009" comes before
        // "010", whereas "9" would come after "10". Three digits are enough because numbers above
        // 500 were skipped.
        pvTbl->setItem(row, IdColumn, item(QString::asprintf("%03d", number), plain));
        pvTbl->setItem(row, PlateColumn, item(QString::number(number), plain));
        pvTbl->setItem(row, DescColumn, item(plate->description, plain));
        QTableWidgetItem *visits = nullptr;
        // A form with one single visit leaves nothing to choose, so its cell is green and locked
        // and the full label moves to the tooltip. For a label starting with "3-3" the cell shows
        // 3; for "3-5" it stays editable.
        if (labels.size() == 1) {
            const QString range = simplified(rangePart(labels.first()));
            bool ok = false;
            const uint fixed = range.toUInt(&ok, 10);
            // toUInt also accepts a leading plus sign, so "+5" has to be ruled out separately.
            if (ok && !range.startsWith(QLatin1Char('+'))) {
                visits = item(QString::number(fixed), Qt::NoItemFlags);
                visits->setToolTip(labels.first());
                visits->setForeground(Qt::darkGreen);
            } else {
                visits = item(rangePart(labels.first()), plain | Qt::ItemIsEditable);
            }
        } else {
            QStringList ranges;
            for (const QString &l : labels)
                ranges << rangePart(l);
            // Ranges 1-3 and 10 become "1-3,10", a list the user can edit and slotCheckVisit
            // parses again.
            visits = item(ranges.join(QLatin1Char(',')), plain | Qt::ItemIsEditable);
        }
        pvTbl->setItem(row, VisitColumn, visits);
    }
    if (pvTbl->rowCount() > 0) {
        pvTbl->resizeColumnsToContents();
        pvTbl->resizeRowsToContents();
        pvTbl->sortItems(IdColumn, Qt::AscendingOrder);
        pvTbl->setCurrentCell(0, 0);
    }
    pvTbl->blockSignals(blocked);
}

int OdmForm::selectedCount() const
{
    int n = 0;
    for (int row = 0; row < pvTbl->rowCount(); ++row)
        n += isChecked(pvTbl->item(row, CheckColumn)) ? 1 : 0;
    return n;
}

void OdmForm::slotCheckFormSelection(QTableWidgetItem *item)
{
    if (!item || item->column() != CheckColumn)
        return;
    const int n = selectedCount();
    if (QString::number(n) != selCnt->text())
        selCnt->setText(QString::number(n));
    // slotEnableExport takes the number of selected forms from the text of selCnt, so the label
    // has to be updated before this call.
    slotEnableExport();
}

void OdmForm::slotCheckVisit(int row, int column)
{
    if (column != VisitColumn || row < 0 || row >= pvTbl->rowCount())
        return;
    QTableWidgetItem *cell = pvTbl->item(row, VisitColumn);
    QTableWidgetItem *check = pvTbl->item(row, CheckColumn);
    if (!cell)
        return;
    // Changing the background or the check state is an item change too and would call this slot
    // again from within itself.
    const bool blocked = pvTbl->blockSignals(true);
    cell->setBackground(QBrush());
    const QString text = cell->text().trimmed();
    Q_UINT32RangeList list;
    unsigned pos = 0;
    // An empty cell is not marked as an error, but its row loses the check box, so the form cannot
    // be selected until visits are entered.
    if (text.isEmpty()) {
        removeCheckBox(check);
    } else if (!list.updateList(text, pos)) {
        cell->setBackground(Qt::red);
        removeCheckBox(check);
    } else {
        bool met = false;
        const int plate = pvTbl->item(row, PlateColumn) ? pvTbl->item(row, PlateColumn)->text().toInt() : 0;
        // One shared visit is enough. For a form with ranges 1-3 and 10, typing "2,15" is accepted
        // because 2 lies in 1-3, while "15" alone turns the cell red. Visits that do not carry the
        // form, such as 15, are dropped later in getStudyEvents.
        for (const QString &label : visitRanges.value(plate)) {
            Q_UINT32RangeList range;
            unsigned at = 0;
            if (!range.updateList(rangePart(label), at))
                continue;
            if (range.isIntersecting(&list)) {
                met = true;
                break;
            }
        }
        if (met && check) {
            check->setCheckState(Qt::Checked);
        } else {
            cell->setBackground(Qt::red);
            removeCheckBox(check);
        }
    }
    // The table's signals are still blocked, so the count and exportBtn are refreshed by a direct
    // call. Without a check item the call returns at once.
    slotCheckFormSelection(check);
    pvTbl->blockSignals(blocked);
}

void OdmForm::slotSelectAll()
{
    // Each tick would otherwise recount the table and test the output file again; blocked, this
    // happens once after the loop.
    const bool blocked = pvTbl->blockSignals(true);
    int n = 0;
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        QTableWidgetItem *check = pvTbl->item(row, CheckColumn);
        // Rows with empty or rejected visits have no box and stay unselected, which is why n can
        // be smaller than the row count.
        if (!hasCheckBox(check))
            continue;
        check->setCheckState(Qt::Checked);
        ++n;
    }
    pvTbl->blockSignals(blocked);
    selCnt->setText(QString::number(n));
    slotEnableExport();
}

void OdmForm::slotDeselectAll()
{
    const bool blocked = pvTbl->blockSignals(true);
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        QTableWidgetItem *check = pvTbl->item(row, CheckColumn);
        if (isChecked(check))
            check->setCheckState(Qt::Unchecked);
    }
    pvTbl->blockSignals(blocked);
    selCnt->setText(QStringLiteral("0"));
    // With no form selected the button is off whatever the other fields hold, so no check of file
    // or subjects is needed.
    exportBtn->setEnabled(false);
}

void OdmForm::slotResetAll()
{
    const bool blocked = pvTbl->blockSignals(true);
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        QTableWidgetItem *check = pvTbl->item(row, CheckColumn);
        if (isChecked(check))
            check->setCheckState(Qt::Unchecked);
        QTableWidgetItem *cell = pvTbl->item(row, VisitColumn);
        // Rows with a locked visit keep both visit and box. Editable rows are blanked and lose the
        // box, and it returns once slotCheckVisit accepts a new entry.
        if (cell && (cell->flags() & Qt::ItemIsEditable)) {
            removeCheckBox(check);
            cell->setBackground(QBrush());
            cell->setText(QString());
        }
    }
    pvTbl->blockSignals(blocked);
    selCnt->setText(QStringLiteral("0"));
    exportBtn->setEnabled(false);
}

// --- the visit lookup ---

void OdmForm::slotColumnContextMenu(const QPoint &pos)
{
    QTableWidgetItem *current = pvTbl->currentItem();
    // The lookup works on the current row, so the click has to hit the current cell itself and not
    // just any visit cell.
    if (!current || current->column() != VisitColumn || pvTbl->itemAt(pos) != current)
        return;
    const QRect r = pvTbl->visualItemRect(current);
    // The lookup opens one cell width and 4 pixels beyond the cell's right edge: for a cell at 300
    // that is 120 wide, x is 300 + 240 + 4 = 544 in the viewport.
    slotVisitLookup(pvTbl->viewport()->mapToGlobal(QPoint(r.left() + 2 * r.width() + 4, r.top())));
}

void OdmForm::slotVisitLookup(const QPoint &pos)
{
    const int row = pvTbl->currentRow();
    if (row < 0 || !study || !pvTbl->item(row, PlateColumn))
        return;
    const int plate = pvTbl->item(row, PlateColumn)->text().toInt();
    if (plate <= 0)
        return;
    QStringList list = visitRanges.value(plate);
    // A form with several labels gets the labels themselves as entries. A single label is spread
    // out, so that "3-5" offers visits 3, 4 and 5 one by one; if its range cannot be parsed, the
    // label stays as the sole entry.
    if (list.size() == 1) {
        // Without " - " in the label indexOf gives -1, and left(-1) returns the whole text.
        const QString range = list.first().left(list.first().indexOf(QStringLiteral(" - ")));
        Q_UINT32RangeList visits;
        unsigned at = 0;
        if (visits.updateList(range, at)) {
            // One entry per visit of the label's range, within what the
            // visit map holds.
            QList<unsigned> each;
            // The counter has 64 bits so that the loop also ends when high is 4294967295, where a
            // 32-bit counter would wrap to 0. The size limit stops very wide ranges.
            for (const Q_UINT32Range *r : visits.ranges)
                for (quint64 v = r->low; v <= r->high && each.size() < maxStudyEvents; ++v)
                    each << unsigned(v);
            // std::unique drops equal neighbours only, so the list is sorted first: ranges 3-5 and
            // 4-6 leave 3, 4, 5, 6.
            std::sort(each.begin(), each.end());
            each.erase(std::unique(each.begin(), each.end()), each.end());
            list.clear();
            for (unsigned v : each)
                list << QStringLiteral("%1 - %2").arg(v).arg(study->visitMap.getLabel(int(v)));
        }
    }
    if (!visitLookup) {
        visitLookup = new LookForm(this, true);
        visitLookup->resize(400, 400);
        visitLookup->setWindowTitle(tr("Ostrella - Study Events..."));
        connect(visitLookup, &LookForm::ValueSelected, this, &OdmForm::slotVisitSelected);
    }
    visitLookup->clear();
    visitLookup->addValueList(list);
    visitLookup->move(pos);
    visitLookup->exec();
}

void OdmForm::slotVisitSelected(const QString &value)
{
    const int row = pvTbl->currentRow();
    QTableWidgetItem *cell = row >= 0 ? pvTbl->item(row, VisitColumn) : nullptr;
    if (!cell || !(cell->flags() & Qt::ItemIsEditable))
        return;
    // The blanks around the dash matter: "3-5 - Follow-up" is cut to "3-5" and not to "3". The
    // table's signals are on here, so the changed text runs slotCheckVisit, which ticks the row.
    const qsizetype dash = value.indexOf(QStringLiteral(" - "));
    cell->setText(dash < 0 ? value : value.left(dash));
}

// --- sites, files and messages ---

void OdmForm::slotToggleSite()
{
    // Text typed for subjects must not be taken for sites, or the reverse. Clearing a filled field
    // also runs slotClearMesg, which removes the message and disables exportBtn.
    spVal->clear();
    const bool bySites = spBox->currentIndex() == 1;
    siteBtn->setEnabled(bySites);
    spVal->setPlaceholderText(
        bySites ? tr("Enter 'all' for subjects in all sites") : tr("Enter 'all' for all subjects"));
}

void OdmForm::slotSiteLookup()
{
    if (siteLookup)
        siteLookup->exec();
    activateWindow();
}

void OdmForm::slotSiteSelected(const QString &value)
{
    if (!value.isEmpty())
        spVal->setText(value);
}

void OdmForm::slotSelectFile()
{
    const QString name
        = getSaveFileName(this, tr("Ostrella - Select ODM Export File"), QString(), tr("XML File (*.xml)"));
    putChosenName(this, fileVal, name);
    activateWindow();
}

void OdmForm::slotSelectStyle()
{
    const QString name = getOpenFileName(this, tr("Ostrella - Select Stylesheet"), QString(), tr("XSL File (*.xsl)"));
    putChosenName(this, styleVal, name);
    activateWindow();
}

bool OdmForm::verifyOutputFile()
{
    const QString file = getOutputFile();
    // A missing name fails without a message; exportBtn simply stays off.
    if (file.isEmpty())
        return false;
    QString error;
    if (!isFileWritable(file, error, true)) {
        msgLbl->setText(tr("Error: %1").arg(error));
        return false;
    }
    return true;
}

bool OdmForm::verifyPatients()
{
    // Without clinical data there is nothing to check, and getPatients and getSites both return an
    // empty text.
    if (!dataBox->isChecked())
        return true;
    const QString patients = getPatients();
    const QString sites = getSites();
    unsigned pos = 0;
    // The two texts depend on different indexes of spBox, so at most one of them is filled and pos
    // serves a single parse.
    if (!patients.isEmpty()) {
        Q_UINT64RangeList list;
        if (isAll(patients) || list.updateList(patients, pos))
            return true;
        msgLbl->setText(tr("Error: invalid subject specified"));
        spVal->setFocus();
        return false;
    }
    if (!sites.isEmpty()) {
        if (isAll(sites))
            return true;
        Q_UINT64RangeList list;
        if (!list.updateList(sites, pos)) {
            msgLbl->setText(tr("Error: invalid site specified"));
            spVal->setFocus();
            return false;
        }
        Q_UINT64RangeList beyond;
        unsigned at = 0;
        beyond.updateList(QStringLiteral("21461-281474976710655"), at);
        // Any overlap rejects the whole entry: "21000-22000" fails because its upper part reaches
        // past 21460, while "21460" passes.
        if (list.isIntersecting(&beyond)) {
            msgLbl->setText(tr("Error: site is out of range; valid range is %1").arg(QStringLiteral("0~21460")));
            spVal->setFocus();
            return false;
        }
        return true;
    }
    // Clinical data is wanted but the field is empty, which blocks the export without a message.
    return false;
}

void OdmForm::slotEnableExport()
{
    exportBtn->setEnabled(false);
    // The file is checked first and a failure there skips the second check, so a subject error
    // does not overwrite the file error in msgLbl.
    if (verifyOutputFile() && verifyPatients())
        exportBtn->setEnabled(selCnt->text().toInt() > 0);
}

void OdmForm::slotClearMesg()
{
    msgLbl->clear();
    // This runs on each change of the text fields, so it tests only for empty input. The syntax of
    // the subjects or sites is checked in slotExport.
    if (getOutputFile().isEmpty() || (dataBox->isChecked() && getPatients().isEmpty() && getSites().isEmpty()))
        exportBtn->setEnabled(false);
    else
        exportBtn->setEnabled(selCnt->text().toInt() > 0);
}

void OdmForm::slotExport()
{
    if (verifyPatients())
        emit OdmExportStart();
    else
        exportBtn->setEnabled(false);
}

void OdmForm::slotCancel()
{
    reject();
}

void OdmForm::slotClear()
{
    descVal->clear();
    fileVal->clear();
    spVal->clear();
    spBox->setCurrentIndex(0);
    sysCk->setChecked(true);
    dataBox->setChecked(true);
    styleVal->clear();
    msgLbl->clear();
    // The calls above fire signals whose slots may switch exportBtn or write a message; the reset
    // comes last and leaves the button disabled. closeCk keeps its state.
    slotResetAll();
}

// --- getters ---

QString OdmForm::getStudy() const
{
    return studyLbl->text();
}

QString OdmForm::getStudyDescription() const
{
    return descVal->text().trimmed();
}

QString OdmForm::getOutputFile() const
{
    return ChosenName::of(fileVal);
}

QString OdmForm::getStylesheet() const
{
    return ChosenName::of(styleVal);
}

bool OdmForm::isSystemModule() const
{
    return sysCk->isChecked();
}

bool OdmForm::isAutoClose() const
{
    return closeCk->isChecked();
}

QString OdmForm::getPatients() const
{
    return dataBox->isChecked() && spBox->currentIndex() == 0 ? spVal->text().trimmed() : QString();
}

QString OdmForm::getSites() const
{
    return dataBox->isChecked() && spBox->currentIndex() == 1 ? spVal->text().trimmed() : QString();
}

QString OdmForm::getPlates() const
{
    QStringList plates;
    for (int row = 0; row < pvTbl->rowCount(); ++row)
        if (isChecked(pvTbl->item(row, CheckColumn)) && pvTbl->item(row, PlateColumn))
            plates << pvTbl->item(row, PlateColumn)->text();
    return plates.join(QLatin1Char(','));
}

QString OdmForm::getVisits() const
{
    QStringList parts;
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        if (!isChecked(pvTbl->item(row, CheckColumn)) || !pvTbl->item(row, VisitColumn))
            continue;
        for (const QString &p : pvTbl->item(row, VisitColumn)->text().trimmed().split(QLatin1Char(',')))
            if (!parts.contains(p))
                parts << p;
    }
    // The parts are sorted as text, without duplicates: rows with "1,10" and "2,10" give "1,10,2".
    parts.sort();
    return parts.join(QLatin1Char(','));
}

QStringList OdmForm::getStudyEvents() const
{
    QStringList out;
    if (!study)
        return out;
    // Overlapping ranges or several visit map entries can yield the same pair twice; the set keeps
    // it to one and keeps the lookup fast for long lists.
    QSet<QString> seen;
    const VisitMap &map = study->visitMap;
    for (int row = 0; row < pvTbl->rowCount() && out.size() < maxStudyEvents; ++row) {
        const QTableWidgetItem *plateCell = pvTbl->item(row, PlateColumn);
        const QTableWidgetItem *visitCell = pvTbl->item(row, VisitColumn);
        if (!isChecked(pvTbl->item(row, CheckColumn)) || !plateCell || !visitCell)
            continue;
        const QString text = visitCell->text().trimmed();
        Q_UINT32RangeList list;
        unsigned pos = 0;
        if (text.isEmpty() || !list.updateList(text, pos))
            continue;
        const int plate = plateCell->text().toInt();
        // "*" and wide ranges are walked only over the visits of the visit
        // map's entries that hold the plate, never value by value.
        for (const Q_UINT32Range *r : list.ranges) {
            for (const VisitRecord *entry : map.records) {
                if (!entry->isReqPlate(plate) && !entry->isOptPlate(plate) && !entry->isMissPlate(plate))
                    continue;
                for (const auto &span : entry->visits) {
                    // The typed range is cut to the span of the entry: 3-10 against 5-20 walks 5
                    // to 10. Without an overlap low is above high and the loop does not run.
                    const quint64 low = qMax<quint64>(span.first, r->low);
                    const quint64 high = qMin<quint64>(span.second, r->high);
                    for (quint64 v = low; v <= high && out.size() < maxStudyEvents; ++v) {
                        if (!map.isValidPlate(int(v), plate))
                            continue;
                        // Visit 7 with form 12 gives "00007|012". Because of the padding, the text
                        // sort at the end orders by visit and then by form for visits up to 99999.
                        const QString event = QString::asprintf("%05u|%03d", unsigned(v), plate);
                        if (seen.contains(event))
                            continue;
                        seen.insert(event);
                        out << event;
                    }
                }
            }
        }
    }
    out.sort();
    return out;
}
