// The import wizard's frame: construction, the study and its plate choices,
// loading the data file, the two pages, the record count, clearing and
// closing.

#include "import/gui/ImpForm.h"

#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpSave.h"
#include "import/gui/ImpSaveFile.h"
#include "import/gui/ImpTable.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "widgets/DisplayForm.h"
#include "widgets/DndTableWidget.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

// The editor of a field table value cell: "|" separates a map file's values
// and a record's fields, so it cannot be typed into a value.
class ValueCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The validator is set only when the standard editor is a line edit, and it belongs to that
    // editor, so it goes when editing ends. It checks what is typed; text set in the cell by code
    // does not pass through it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), line));
        return editor;
    }
};

// A 16 by 16 blue arrow: one or two heads pointing along (dx, dy).
QIcon arrowIcon(int dx, int dy, bool twin)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 40, 140), 1));
    p.setBrush(QColor(40, 100, 220));
    // The shift is applied before the turn, so it always runs along the arrow's own direction.
    // Unshifted, the tip is at (11, 8).
    const auto head = [&](double shift) {
        QPolygonF tri;
        // Drawn pointing right, then turned.
        tri << QPointF(4 + shift, 3) << QPointF(11 + shift, 8) << QPointF(4 + shift, 13);
        QTransform t;
        // The turn is about the icon's centre (8, 8): the last call acts on the points first, so
        // they are moved to the origin, rotated and moved back. For dy = 1 the tip goes from (11,
        // 8) to (8, 11) and points down. A dy other than 0 takes precedence over dx.
        t.translate(8, 8);
        t.rotate(dy > 0 ? 90 : dy < 0 ? -90 : dx < 0 ? 180 : 0);
        t.translate(-8, -8);
        p.drawPolygon(t.map(tri));
    };
    if (twin) {
        // Shifts of -3 and 3 place the heads from 1 to 8 and from 7 to 14 along the arrow, which
        // keeps both inside the 16 pixels.
        head(-3);
        head(3);
    } else {
        head(0);
    }
    return QIcon(pm);
}

// A line edit that only shows what the program puts there.
void makeDisplayField(QLineEdit *edit, const QPalette &window)
{
    QPalette pal = edit->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setColor(group, QPalette::Base, window.color(group, QPalette::Window));
    edit->setPalette(pal);
    edit->setFocusPolicy(Qt::NoFocus);
    // setText() clears the undo history, so text set by the program has nothing to undo and stays.
    // A change made by the user, such as dropped text, is in the history and is taken back at
    // once.
    QObject::connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::undo);
}

// The frame must not have a layout yet, since a widget accepts only one.
void frameLayout(QFrame *frame, QWidget *child)
{
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(1);
    frame->setLineWidth(0);
    box->addWidget(child);
}

} // namespace

// Builds the tables into the form's frames, connects everything and leaves the wizard on the
// mapping page with its working buttons off. It is usable only after setStudy(), which enables
// loading, and a successful loadDataFile(), which enables the rest.
ImpForm::ImpForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Import Data"));

    // Created without a parent, so the destructor has to delete it; the same goes for the map
    // below.
    eventLoop = new VXeventLoop(nullptr);
    impFile = new ImpFile(this);
    impSave = new ImpSave(this);
    impMap = new ImpMap;
    // The file step and the wizard share this one map, so what is chosen in one is seen by the
    // other.
    impFile->setImpMap(impMap);

    saveMenu = new QMenu(this);
    saveFileAction = saveMenu->addAction(tr("Save Records to Local Data File..."));
    saveDbAction = saveMenu->addAction(tr("Import Records to Vessaro Database..."));
    saveBtn->setMenu(saveMenu);
    mapFileMenu = new QMenu(this);
    readMapAction = mapFileMenu->addAction(tr("Read Field Mapping from File..."));
    saveMapAction = mapFileMenu->addAction(tr("Save Current Mapping to File..."));
    mfBtn->setMenu(mapFileMenu);
    mfBtn->setMinimumWidth(mfBtn->sizeHint().width());

    // Each arrow button with its direction and whether it has two heads; the "all" buttons get the
    // double arrow.
    const struct
    {
        QToolButton *button;
        int dx, dy;
        bool twin;
    } arrows[] = { { upBtn, 0, -1, false }, { downBtn, 0, 1, false }, { addBtn, 1, 0, false }, { remBtn, -1, 0, false },
        { addAllBtn, 1, 0, true }, { remAllBtn, -1, 0, true } };
    for (const auto &a : arrows) {
        a.button->setText(QString());
        a.button->setIcon(arrowIcon(a.dx, a.dy, a.twin));
        a.button->setIconSize(QSize(16, 16));
    }

    loadBtn->setMinimumWidth(toMapBtn->sizeHint().width());
    loadBtn->setMaximumWidth(qMax(loadBtn->sizeHint().width(), toMapBtn->sizeHint().width()));
    const int wide = qMax(saveBtn->sizeHint().width(), applyBtn->sizeHint().width());
    saveBtn->setMinimumWidth(wide);
    applyBtn->setMinimumWidth(wide);
    // The list is at least 180 pixels wide and grows with the load button: a button of 150 gives
    // 180, one of 190 gives 206.
    const int listWidth = qMax(180, loadBtn->sizeHint().width() + 16);
    dTblFm->setFixedWidth(listWidth);
    loadFm->setMaximumWidth(listWidth);

    impTable = new ImpTable(vwFm);
    impTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frameLayout(vwFm, impTable);
    pltFldTbl = new DndTableWidget(false, pTblFm);
    pltFldTbl->setObjectName(QStringLiteral("pltFldTbl"));
    pltFldTbl->setColumnCount(7);
    pltFldTbl->setHorizontalHeaderLabels({ tr("Input Data Fields"), tr("Name"), tr("Description"), tr("Type"),
        tr("Legal Values"), tr("Format"), tr("Value if not mapped") });
    pltFldTbl->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Interactive is the mode that remains, so the user can drag the columns; the next call only
    // sets their starting widths.
    pltFldTbl->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    pltFldTbl->resizeColumnsToContents();
    pltFldTbl->setDndColumn(0);
    // Column 6 is "Value if not mapped". The table does not take ownership of a delegate, so the
    // delegate gets the table as its parent.
    pltFldTbl->setItemDelegateForColumn(6, new ValueCellDelegate(pltFldTbl));
    pltFldTbl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pltFldTbl->setContextMenuPolicy(Qt::CustomContextMenu);
    frameLayout(pTblFm, pltFldTbl);
    datFldTbl = new DndTableWidget(true, dTblFm);
    datFldTbl->setObjectName(QStringLiteral("datFldTbl"));
    datFldTbl->setColumnCount(1);
    datFldTbl->setHorizontalHeaderLabels({ tr("Input Data Fields") });
    datFldTbl->horizontalHeader()->setStretchLastSection(true);
    datFldTbl->setDndColumn(0);
    datFldTbl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frameLayout(dTblFm, datFldTbl);

    makeDisplayField(pltLbl, palette());
    makeDisplayField(helpMesg, palette());

    connect(saveBtn, &QPushButton::clicked, saveBtn, &QPushButton::showMenu);
    connect(saveFileAction, &QAction::triggered, this, &ImpForm::slotSaveDataFile);
    connect(saveDbAction, &QAction::triggered, this, &ImpForm::slotSaveDataBase);
    connect(mfBtn, &QPushButton::clicked, mfBtn, &QPushButton::showMenu);
    connect(readMapAction, &QAction::triggered, this, &ImpForm::slotReadMap);
    connect(saveMapAction, &QAction::triggered, this, &ImpForm::slotSaveMap);
    for (QCheckBox *box : { invalidCk, illegalCk, autoCk, noprobCk })
        connect(box, &QCheckBox::toggled, this, &ImpForm::slotFilterChanged);
    connect(toMapBtn, &QPushButton::clicked, this, &ImpForm::slotShowMap);
    connect(loadBtn, &QPushButton::clicked, this, &ImpForm::slotLoad);
    connect(loadAllBtn, &QPushButton::clicked, this, &ImpForm::slotLoadAll);
    connect(applyBtn, &QPushButton::clicked, this, &ImpForm::slotApply);
    connect(revertBtn, &QPushButton::clicked, this, &ImpForm::slotRevert);
    connect(cancelBtn, &QPushButton::clicked, this, &ImpForm::slotCancel);
    connect(cancel2Btn, &QPushButton::clicked, this, &ImpForm::slotCancel);
    connect(addBtn, &QToolButton::clicked, this, &ImpForm::slotMapSelected);
    connect(remBtn, &QToolButton::clicked, this, &ImpForm::slotUnmapSelected);
    connect(addAllBtn, &QToolButton::clicked, this, &ImpForm::slotMapAll);
    connect(remAllBtn, &QToolButton::clicked, this, &ImpForm::slotUnmapAll);
    connect(upBtn, &QToolButton::clicked, this, &ImpForm::slotMoveUp);
    connect(downBtn, &QToolButton::clicked, this, &ImpForm::slotMoveDown);
    connect(pltBtn, &QToolButton::clicked, this, &ImpForm::slotPlateLookup);
    // Qt emits cellChanged for changes made by code as well as by the user, so filling a table
    // reaches these slots too unless its signals are blocked.
    connect(datFldTbl, &QTableWidget::cellChanged, this, &ImpForm::slotCheckMap);
    connect(datFldTbl, &QTableWidget::currentCellChanged, this, &ImpForm::slotCheckMap);
    connect(datFldTbl, &DndTableWidget::DropAccepted, this, &ImpForm::slotDropAccepted);
    connect(pltFldTbl, &QTableWidget::cellChanged, this, &ImpForm::slotMapChanged);
    connect(pltFldTbl, &QTableWidget::currentCellChanged, this, &ImpForm::slotCheckUnmap);
    connect(pltFldTbl, &DndTableWidget::DropAccepted, this, &ImpForm::slotDropAccepted);
    connect(pltFldTbl, &QWidget::customContextMenuRequested, this, &ImpForm::slotFieldContextMenu);
    connect(fmtBox, &QCheckBox::toggled, this, &ImpForm::slotShowFormatValue);
    connect(impTable, &ImpTable::HelpMessage, this, &ImpForm::slotHelpMessage);
    connect(impTable, &ImpTable::QualifyCountChanged, this, &ImpForm::slotUpdateRecCnt);
    connect(this, &ImpForm::RequestError, this, &ImpForm::slotRequestError);
    impTable->setFieldMenu(&fieldMenus);

    pltFm->show();
    datFm->hide();
    loadAllBtn->hide();
    applyBtn->setFocus();
    setEnableFilter(false);
    applyBtn->setEnabled(false);
    fmtBox->setEnabled(false);
    mfBtn->setEnabled(false);
    msgLbl->clear();
}

// The child widgets are still alive here and are destroyed by the base class afterwards. That is
// why the table is detached from impData, and the file step from impMap, before those two are
// deleted: neither may keep a pointer to a freed object.
ImpForm::~ImpForm()
{
    if (impFile)
        impFile->clearPreview();
    impTable->setDataSource(nullptr);
    delete edcRequest;
    edcRequest = nullptr;
    delete eventLoop;
    eventLoop = nullptr;
    delete qcPlate;
    qcPlate = nullptr;
    delete rsnPlate;
    rsnPlate = nullptr;
    delete impData;
    impData = nullptr;
    impFile->setImpMap(nullptr);
    delete impMap;
    impMap = nullptr;
    delete missingMenu;
    missingMenu = nullptr;
    delete dbRecord;
    dbRecord = nullptr;
    clearFieldMenu();
}

// Rebuilds all that depends on the study: the plate choices, the missing value menu, the server
// request and the event loop's database. With no study, or no permissions for it, the plate list
// is empty and the load button stays disabled.
void ImpForm::setStudy(Study *s)
{
    if (s != study)
        study = s;
    impSave->setStudy(s);
    userPerm = study ? study->getUserPerm() : nullptr;

    plateList.clear();
    pltBtn->setEnabled(false);
    loadBtn->setEnabled(false);
    mfBtn->setEnabled(false);
    filterMask = 0;
    delete missingMenu;
    missingMenu = nullptr;

    if (study && userPerm) {
        for (Plate *p : std::as_const(study->plates)) {
            const unsigned number = p->getNumber();
            // Plate 501 is never offered, nor is a plate the user may not see.
            if (number == 501 || !userPerm->isPlateVisible(number))
                continue;
            // The number is padded to three digits so that sorting as text gives numeric order:
            // "007" comes before "012", where "12" would come before "7". ImpFile::plateNumberOf()
            // reads the number back from this text, so it must stay in front of the first "-".
            plateList.append(QString::asprintf("%03u - ", number) + p->description);
        }
        // These two are added for every user with permissions, without the visibility check; the
        // sort then puts them in their place among the others.
        plateList.append(tr("510 - metadata - Reasons"));
        plateList.append(tr("511 - metadata - Queries"));
        plateList.sort();
        loadBtn->setEnabled(true);

        const QMap<QString, QString> &codes = study->missingMap.map;
        if (!codes.isEmpty()) {
            missingMenu = new QMenu(tr("Mark Field Missing"));
            for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
                const QString label = it.value().isEmpty() ? tr("(none)") : it.value();
                // A menu shows the text after a tab in its shortcut column, so codes and labels
                // line up in two columns.
                missingMenu->addAction(it.key() + QLatin1Char('\t') + label);
            }
        }
        delete edcRequest;
        edcRequest = new EdcRequest(study->getDB(), this);
        eventLoop->setDB(study->getDB());
        // setStudy() can run more than once, and UniqueConnection keeps a repeated call from
        // connecting the signal again, which would call slotQuit() several times for one reply.
        connect(this, &ImpForm::RequestProcessed, eventLoop, &VXeventLoop::slotQuit, Qt::UniqueConnection);
    }
    impFile->setPlateList(plateList);
}

void ImpForm::setEdcTask(EdcTask *t)
{
    edcTask = t;
    impSave->setEdcTask(t);
}

// Puts the wizard on the mapping page with its buttons off each time it is opened through show()
// or exec().
void ImpForm::preparePages()
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             mfBtn, pltBtn, upBtn, downBtn, addBtn, remBtn, addAllBtn, remAllBtn, revertBtn, saveBtn })
        w->setEnabled(false);
    loadAllBtn->hide();
    datFm->hide();
    pltFm->show();
    applyBtn->setFocus();
}

void ImpForm::show()
{
    preparePages();
    QDialog::show();
}

int ImpForm::exec()
{
    // QDialog::exec() does not reach the show() of this class, which is not virtual, so the pages
    // are prepared here as well.
    preparePages();
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpForm"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ImpForm::showNormal()
{
    // Unlike show(), this leaves pages and buttons as they are, so bringing the window back does
    // not disturb work in progress.
    QDialog::showNormal();
}

void ImpForm::closeEvent(QCloseEvent *e)
{
    // A close during a run cancels it: the run stops before its next row,
    // releases the patient lock and then closes the wizard.
    if (progress) {
        progress->cancel();
        closeAfterRun = true;
        e->ignore();
        return;
    }
    // Reached only when no run is active: slotClear() deletes impData and the field menus, which
    // must not happen while a run is still going on.
    slotClear();
    e->accept();
}

void ImpForm::slotLoad()
{
    // Clearing ends a pending preview, so loadDataFile() asks for a new file instead of reading
    // the rest of the old one.
    slotClear();
    loadDataFile();
}

void ImpForm::slotLoadAll()
{
    // Goes on only while a preview is pending and its button is offered; without this check
    // loadDataFile() would start over with a new file.
    if (impData && impFile->isPreview() && !loadAllBtn->isHidden())
        loadDataFile();
}

// The study's own plate comes first, even for 510 and 511. Only if it has none is one built for
// these two numbers, once, and kept until the destructor. The caller never owns the result, and
// null means there is no such plate.
Plate *ImpForm::plateOf(int number)
{
    // A plate choice without a number arrives here as 0 and gives null.
    if (!study || number <= 0)
        return nullptr;
    if (Plate *p = study->getPlate(unsigned(number)))
        return p;
    if (number == 510) {
        if (!rsnPlate)
            rsnPlate = new Plate(study, 510);
        return rsnPlate;
    }
    if (number == 511) {
        if (!qcPlate)
            qcPlate = new Plate(study, 511);
        return qcPlate;
    }
    return nullptr;
}

// Works in two ways: with a preview pending it adds the rest of the same file and keeps plate and
// mapping; otherwise it clears the wizard, runs the file step and sets up both field lists for the
// chosen plate.
void ImpForm::loadDataFile()
{
    if (!study)
        return;
    if (impData && impFile->isPreview()) {
        impFile->loadRest();
        impTable->setQualify(true);
        impTable->setFormatted(true);
        impTable->setIllegal(true);
        impTable->redoSort();
        addDatFldList(impData->getHeaderRow());
        // loadRest() has ended the preview, so there is nothing more for this button to load.
        loadAllBtn->hide();
        slotFilterChanged();
        return;
    }

    slotClear();
    delete impData;
    impData = new ImpData(study);
    // Has to come before exec(), because OK in the file step loads straight into this object. By
    // the time exec() returns 1, the accepted result, the rows are already there.
    impFile->setImpData(impData);
    if (impFile->exec() != 1)
        return;
    const QString choice = impFile->getPlate();
    const QString path = impFile->getDataFile();
    // The header labels are taken before initPlate() and set again after it, so they do not depend
    // on what setting up the plate does to them.
    const QStringList headerRow = impData->getHeaderRow();
    const int number = ImpFile::plateNumberOf(choice);
    Plate *plate = plateOf(number);
    // The wizard is still in its cleared state here, with curPlate at 0 and the buttons off, so an
    // unknown plate or a failed setup leaves nothing half shown.
    if (!plate || !impData->initPlate(plate))
        return;

    curPlate = number;
    impData->setHeaders(headerRow);
    impTable->setDataSource(impData);
    setWindowTitle(tr("Ostrella - Import Data from '%1'").arg(path));
    fileLbl->setText(QFileInfo(path).fileName());
    fileLbl->setToolTip(path);
    // slotPlateLookup() reads the choice back from this label as the text after the first colon,
    // so a translation of the prefix must keep exactly one colon.
    pltLbl->setText(tr("Plate: ") + choice);
    pltLbl->setToolTip(tr("Plate: ") + choice);
    // setText() leaves the cursor at the end; moving it back makes a long text show its beginning.
    pltLbl->setCursorPosition(0);
    if (impFile->isPreview())
        loadAllBtn->show();

    slotFilterChanged();
    setDatFldList(headerRow);
    setPltFldList();
    slotCheckMap();
    slotCheckUnmap();
    pltBtn->setEnabled(true);
    mfBtn->setEnabled(true);
    applyBtn->setEnabled(true);
    impTable->setCurrentCell(0, 0);
    datFldTbl->setFocus();
    // Comes last because a mapping refers to rows of both field lists, which have to be filled by
    // then.
    applyMapFile();
}

void ImpForm::slotShowMap()
{
    datFm->hide();
    pltFm->show();
    applyBtn->setFocus();
}

void ImpForm::slotShowTable()
{
    pltFm->hide();
    datFm->show();
    saveBtn->setFocus();
}

void ImpForm::slotShowColor()
{
    impTable->setShowColor(true);
}

void ImpForm::slotHelpMessage(const QString &text)
{
    helpMesg->setText(text);
    helpMesg->setToolTip(text);
    helpMesg->setCursorPosition(0);
}

void ImpForm::slotUpdateRecCnt()
{
    if (!impTable || !impFile) {
        msgLbl->clear();
        return;
    }
    const int n = impTable->rowCount();
    QString text = tr("%1 records").arg(n);
    // Stays 0 without a mapping or without rows, which keeps saving disabled. With 8 of 10 rows
    // qualifying, the label reads "Valid: 8/10 records".
    int valid = 0;
    if (impTable->isMapped(-1) && n > 0) {
        valid = impTable->qualifyCnt(filterMask == 0);
        text = tr("Valid: ") + QString::number(valid) + QLatin1Char('/') + text;
    }
    msgLbl->setText(text);
    saveBtn->setEnabled(valid > 0);
}

void ImpForm::slotPlateLookup()
{
    // Takes everything after the first colon, so a description with a colon of its own stays
    // whole: "Plate: 012 - Visit: Day 1" gives "012 - Visit: Day 1". The loaded plate is left out
    // of the choices.
    const QString current = pltLbl->text().section(QLatin1Char(':'), 1).trimmed();
    QStringList candidates;
    for (const QString &choice : std::as_const(plateList)) {
        if (choice != current)
            candidates.append(choice);
    }
    if (candidates.isEmpty())
        return;
    // Created and connected once and then reused; connecting on each call would run
    // slotChangePlate() several times for one choice. The list is refilled every time, since the
    // current plate changes.
    if (!plateLookup) {
        plateLookup = new LookForm(this, false);
        plateLookup->setWindowTitle(tr("Ostrella - Select Plate"));
        connect(plateLookup, &LookForm::ValueSelected, this, &ImpForm::slotChangePlate);
    }
    plateLookup->clear();
    plateLookup->addValueList(candidates, true);
    plateLookup->move(pltBtn->mapToGlobal(QPoint(pltBtn->width(), 0)));
    plateLookup->exec();
}

// Returns the wizard to the state without a file, before a load as well as on closing and
// cancelling. The field map is not touched, so it is still there for the next file.
void ImpForm::slotClear()
{
    setEnableFilter(false);
    for (QWidget *w : std::initializer_list<QWidget *> { applyBtn, fmtBox, upBtn, downBtn, addBtn, remBtn, addAllBtn,
             remAllBtn, revertBtn, saveBtn, pltBtn, mfBtn })
        w->setEnabled(false);
    loadAllBtn->hide();
    setWindowTitle(tr("Ostrella - Import Data"));
    fileLbl->setText(tr("input data file"));
    fileLbl->setToolTip(QString());
    pltLbl->setText(tr("Vessaro plate"));
    pltLbl->setToolTip(QString());
    pltLbl->setCursorPosition(0);
    msgLbl->clear();

    curPlate = 0;
    impFile->clearPreview();
    // The table lets go of the data before it is deleted, so it cannot draw from freed rows.
    impTable->setDataSource(nullptr);
    delete impData;
    impData = nullptr;
    impFile->setImpData(nullptr);
    appliedMap.clear();
    appliedValues.clear();
    clearDatFldTbl();
    clearPltFldTbl();
    clearFieldMenu();
}

void ImpForm::slotCancel()
{
    // Clears first, so the preview file is closed and the loaded data is freed before the dialog
    // reports its result.
    slotClear();
    reject();
}
