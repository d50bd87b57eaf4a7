/*
 * Runs the dialog in which a user opens a PDF, picks pages in a table beside the page image and
 * imports them. The caller sets the study, task and default keys first; readPDF() then builds a
 * new DocData from them and gives it to the table. The table reports each change of selection,
 * which drives the page count and the buttons. slotImport() asks for the password, starts the
 * import through the table and keeps the log for showLog(). The dialog owns the DocData, so the
 * table has to let go of it before it is deleted.
 */
#include "import/gui/DocForm.h"

#include "entry/EDC.h"
#include "import/gui/DocData.h"
#include "import/gui/DocImage.h"
#include "import/gui/DocTable.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "tasks/EdcTask.h"
#include "util/gui/FileDialogs.h"
#include "widgets/DisplayForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dots show only while the button has no icon, as a tool button displays its icon alone by
// default.
QToolButton *toolButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setFixedSize(22, 22);
    b->setText(QStringLiteral("..."));
    return b;
}

QFrame *vline(QWidget *parent, int minWidth, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(minWidth, 24);
    return line;
}

// 16 x 16 button pictures: turning arrows and magnifiers.
QIcon turnIcon(bool clockwise)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x90), 2));
    // Qt takes angles in sixteenths of a degree, counted counterclockwise from three o'clock. The
    // clockwise arc starts at 200 degrees and runs back 250 to -50; the other is its mirror image,
    // from -20 to 230. The arrow heads mirror each other too, about x = 8: 13 becomes 3, 14
    // becomes 2 and 9 becomes 7.
    p.drawArc(QRectF(3, 3, 10, 10), clockwise ? 200 * 16 : -20 * 16, clockwise ? -250 * 16 : 250 * 16);
    QPainterPath head;
    if (clockwise) {
        head.moveTo(13, 2);
        head.lineTo(14, 8);
        head.lineTo(9, 6);
    } else {
        head.moveTo(3, 2);
        head.lineTo(2, 8);
        head.lineTo(7, 6);
    }
    head.closeSubpath();
    p.fillPath(head, QColor(0x20, 0x40, 0x90));
    return QIcon(pm);
}

// Kind 0 draws a minus, 1 the digit "1" and 2 a plus. The plus is the minus stroke, drawn for each
// kind but 1, with a vertical stroke added.
QIcon zoomIcon(int kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5));
    if (kind != 1)
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (kind == 2)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    if (kind == 1) {
        QFont f = p.font();
        f.setPixelSize(7);
        p.setFont(f);
        p.drawText(QRectF(1.5, 1.5, 9, 9), Qt::AlignCenter, QStringLiteral("1"));
    }
    return QIcon(pm);
}

} // namespace

// Has to run before anything else in the constructor, which puts the table and the image into
// keyFm and imgFm and connects the buttons made here.
void Ui_DocForm::setupUi(QDialog *form)
{
    form->setObjectName(QStringLiteral("DocForm"));
    form->resize(958, 729);
    form->setMinimumSize(920, 600);
    auto *gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(4);
    gridLayout->setVerticalSpacing(2);
    gridLayout->setContentsMargins(6, 8, 6, 6);

    auto *row0 = new QHBoxLayout;
    row0->setObjectName(QStringLiteral("horizontalLayout_2"));
    row0->setSpacing(10);
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    taskBox = new QComboBox(form);
    taskBox->setObjectName(QStringLiteral("taskBox"));
    taskLbl = new QLabel(form);
    taskLbl->setObjectName(QStringLiteral("taskLbl"));
    taskLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pdfLbl = new QLabel(form);
    pdfLbl->setObjectName(QStringLiteral("pdfLbl"));
    pdfLbl->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row0->addWidget(label_2);
    row0->addWidget(taskBox);
    row0->addWidget(taskLbl);
    row0->addWidget(pdfLbl);
    gridLayout->addLayout(row0, 0, 0);

    splitter = new QSplitter(Qt::Horizontal, form);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Dragging the handle cannot shrink the key table or the page image away to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    keyFm = new QFrame(splitter);
    keyFm->setObjectName(QStringLiteral("keyFm"));
    keyFm->setFrameShape(QFrame::StyledPanel);
    keyFm->setFrameShadow(QFrame::Raised);
    keyFm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    imgFm = new QFrame(splitter);
    imgFm->setObjectName(QStringLiteral("imgFm"));
    imgFm->setFrameShape(QFrame::StyledPanel);
    imgFm->setFrameShadow(QFrame::Raised);
    imgFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->addWidget(keyFm);
    splitter->addWidget(imgFm);
    gridLayout->addWidget(splitter, 1, 0);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_6"));
    row2->setSpacing(2);
    auto *selection = new QHBoxLayout;
    selection->setObjectName(QStringLiteral("horizontalLayout"));
    selection->setSpacing(4);
    msgLbl = new QLabel(form);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    msgLbl->setMinimumSize(180, 20);
    selAllBtn = new QPushButton(form);
    selAllBtn->setObjectName(QStringLiteral("selAllBtn"));
    deselAllBtn = new QPushButton(form);
    deselAllBtn->setObjectName(QStringLiteral("deselAllBtn"));
    selection->addWidget(msgLbl);
    selection->addWidget(selAllBtn);
    selection->addWidget(deselAllBtn);
    row2->addLayout(selection);
    row2->addStretch();
    row2->addWidget(vline(form, 0, "line_2"));
    auto *zoom = new QHBoxLayout;
    zoom->setObjectName(QStringLiteral("horizontalLayout_3"));
    zoom->setSpacing(2);
    zoomOBtn = toolButton(form);
    zoomOBtn->setObjectName(QStringLiteral("zoomOBtn"));
    zoomABtn = toolButton(form);
    zoomABtn->setObjectName(QStringLiteral("zoomABtn"));
    zoomIBtn = toolButton(form);
    zoomIBtn->setObjectName(QStringLiteral("zoomIBtn"));
    zoom->addWidget(zoomOBtn);
    zoom->addWidget(zoomABtn);
    zoom->addWidget(zoomIBtn);
    row2->addLayout(zoom);
    auto *turn = new QHBoxLayout;
    turn->setObjectName(QStringLiteral("horizontalLayout_4"));
    turn->setSpacing(2);
    rotateCCW = toolButton(form);
    rotateCCW->setObjectName(QStringLiteral("rotateCCW"));
    rotateCW = toolButton(form);
    rotateCW->setObjectName(QStringLiteral("rotateCW"));
    turn->addWidget(rotateCCW);
    turn->addWidget(rotateCW);
    row2->addLayout(turn);
    row2->addWidget(vline(form, 4, "line_3"));
    row2->addStretch();
    auto *actions = new QHBoxLayout;
    actions->setObjectName(QStringLiteral("horizontalLayout_5"));
    actions->setSpacing(12);
    importBtn = new QPushButton(form);
    importBtn->setObjectName(QStringLiteral("importBtn"));
    importBtn->setMinimumWidth(90);
    importBtn->setDefault(true);
    cancelBtn = new QPushButton(form);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(90);
    // With the focus on Cancel, Enter is passed on to the default button, Import, if that is
    // enabled. Space still presses Cancel.
    cancelBtn->setAutoDefault(false);
    actions->addWidget(importBtn);
    actions->addWidget(cancelBtn);
    row2->addLayout(actions);
    gridLayout->addLayout(row2, 2, 0);

    for (QWidget *w : std::initializer_list<QWidget *> { selAllBtn, deselAllBtn, importBtn, cancelBtn, taskBox })
        w->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(selAllBtn, deselAllBtn);
    QWidget::setTabOrder(deselAllBtn, importBtn);
    QWidget::setTabOrder(importBtn, cancelBtn);
    // Comes last because it sets texts on widgets that have to exist by then.
    retranslateUi(form);
}

// Some of these texts do not last: the constructor sets its own window title, clears taskLbl and
// pdfLbl, and has slotSelectedChanged() rewrite the page count.
void Ui_DocForm::retranslateUi(QDialog *form)
{
    form->setWindowTitle(QCoreApplication::translate("DocForm", "Ostrella - Import Patient Documents"));
    label_2->setText(QCoreApplication::translate("DocForm", "Select task:"));
    taskLbl->setText(QCoreApplication::translate("DocForm", "identify and select pages to be imported"));
    pdfLbl->setText(QCoreApplication::translate("DocForm", "PDF file name"));
    msgLbl->setText(QCoreApplication::translate("DocForm", "0/0 pages selected"));
    selAllBtn->setText(QCoreApplication::translate("DocForm", "&Select All"));
    deselAllBtn->setText(QCoreApplication::translate("DocForm", "&Deselect All"));
    rotateCCW->setToolTip(QCoreApplication::translate("DocForm", "Rotate left"));
    rotateCW->setToolTip(QCoreApplication::translate("DocForm", "Rotate right"));
    importBtn->setText(QCoreApplication::translate("DocForm", "&Import"));
    cancelBtn->setText(QCoreApplication::translate("DocForm", "&Cancel"));
}

DocForm::DocForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Closing this dialog does not count as closing the last window, so it cannot end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Import Patient CRFs"));
    taskLbl->clear();
    pdfLbl->clear();

    docTable = new DocTable(keyFm);
    docTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    docTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *keyLayout = new QVBoxLayout(keyFm);
    keyLayout->setContentsMargins(1, 1, 1, 1);
    keyLayout->setSpacing(1);
    keyLayout->addWidget(docTable);
    keyFm->setLineWidth(0);
    docImage = new DocImage(imgFm);
    docImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *imgLayout = new QVBoxLayout(imgFm);
    imgLayout->setContentsMargins(1, 1, 1, 1);
    imgLayout->setSpacing(1);
    imgLayout->addWidget(docImage);
    imgFm->setLineWidth(0);
    docTable->setImageViewer(docImage);

    // A 40 to 60 split of the width set in setupUi(): 958 gives 383 for the table and 574 for the
    // image. The splitter scales these to the room it really gets.
    splitter->setSizes({ width() * 40 / 100, width() * 60 / 100 });
    // Lets eventFilter() see the mouse button released at the end of a drag. Handle 0 is one that
    // Qt keeps hidden; handle 1 is the one between the two panes.
    splitter->handle(0)->installEventFilter(this);
    splitter->handle(1)->installEventFilter(this);

    // The row is the import mode passed to the table and tested in slotImport(), so the order of
    // these items must not change. The box shares the list's model, which lets setDefaultKeys()
    // switch off a single item through modeList.
    modeList = new QListWidget(taskBox);
    modeList->addItem(tr("Attach all pages to the current data record"));
    modeList->addItem(tr("Attach each page to the data record identified below"));
    modeList->addItem(tr("Import data entry worksheets/CRFs identified below"));
    taskBox->setModel(modeList->model());
    taskBox->setView(modeList);

    rotateCCW->setText(QString());
    rotateCCW->setIcon(turnIcon(false));
    rotateCW->setText(QString());
    rotateCW->setIcon(turnIcon(true));
    zoomOBtn->setIcon(zoomIcon(0));
    zoomABtn->setIcon(zoomIcon(1));
    zoomIBtn->setIcon(zoomIcon(2));
    // These stay off until readPDF() has pages to show.
    for (QToolButton *b : { rotateCCW, rotateCW, zoomOBtn, zoomABtn, zoomIBtn }) {
        b->setIconSize(QSize(16, 16));
        b->setEnabled(false);
    }

    connect(cancelBtn, &QPushButton::clicked, this, &DocForm::slotCancel);
    connect(importBtn, &QPushButton::clicked, this, &DocForm::slotImport);
    connect(selAllBtn, &QPushButton::clicked, this, &DocForm::slotSelectAll);
    connect(deselAllBtn, &QPushButton::clicked, this, &DocForm::slotDeselectAll);
    connect(rotateCCW, &QToolButton::clicked, this, &DocForm::slotRotateLeft);
    connect(rotateCW, &QToolButton::clicked, this, &DocForm::slotRotateRight);
    connect(zoomOBtn, &QToolButton::clicked, this, &DocForm::slotZoomOut);
    connect(zoomIBtn, &QToolButton::clicked, this, &DocForm::slotZoomIn);
    connect(zoomABtn, &QToolButton::clicked, this, &DocForm::slotZoomActual);
    // Connected after the list is filled, so choosing the first item while the box is set up does
    // not reach the table. readPDF() passes the mode on once there is data.
    connect(taskBox, &QComboBox::currentIndexChanged, this, &DocForm::slotImportModeChanged);
    // The dialog filters its own events too, so that eventFilter() learns when it is shown or
    // resized.
    installEventFilter(this);
    connect(docTable, &DocTable::SelectedChanged, this, &DocForm::slotSelectedChanged);
    connect(docTable, &DocTable::RunLongJob, this, &DocForm::RunLongJob);
    connect(docTable, &DocTable::DocImported, this, &DocForm::DocImported);
    // Puts the page count and the buttons into their empty state. docData is still null here,
    // which the slot allows for.
    slotSelectedChanged(0);
}

DocForm::~DocForm()
{
    // The grid's locks go before the table it shows.
    docTable->clearLock();
    // The table widget is destroyed only later, with its parent frame, and would otherwise hold a
    // pointer to deleted data until then.
    docTable->setDataSource(nullptr);
    delete docData;
}

// A null study leaves studyNumber as it was. The number has to be set before readPDF(), which
// gives it to DocData to tell pages of other studies apart.
void DocForm::setStudy(Study *s)
{
    study = s;
    docTable->setStudy(s);
    if (s)
        studyNumber = int(s->getNumber());
}

void DocForm::setEdcTask(EdcTask *t)
{
    edcTask = t;
    docTable->setEdcTask(t);
}

// Without a plate there is no current record to attach to, so the first task is greyed out and the
// second chosen; with one, the first task is enabled and chosen. Call this before readPDF(), which
// copies the keys into the new DocData.
void DocForm::setDefaultKeys(qint64 patient, int visit, int plate, bool locked)
{
    defaultPatient = patient;
    defaultVisit = visit;
    defaultPlate = plate;
    defaultLocked = locked;
    // Keeps slotImportModeChanged() from running on this change. The former state is put back
    // below, so a block set by a caller stays in force.
    const bool blocked = taskBox->blockSignals(true);
    if (plate <= 0) {
        taskBox->setCurrentIndex(1);
        modeList->item(0)->setFlags(Qt::NoItemFlags);
    } else {
        taskBox->setCurrentIndex(0);
        modeList->item(0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    taskBox->blockSignals(blocked);
    docTable->setDefaultKeys(patient, visit, plate, locked);
}

// Returns true only if pages were loaded. False means that the user chose no file or that
// DocData::readPDF() found nothing to import and has already said so.
bool DocForm::readPDF()
{
    pdfFile = getOpenFileName(this, tr("Ostrella - Import Patient CRFs"), QString(), tr("PDF file (*.pdf)"));
    for (QToolButton *b : { rotateCCW, rotateCW, zoomOBtn, zoomABtn, zoomIBtn })
        b->setEnabled(false);
    scale = 0.5;
    if (pdfFile.isEmpty())
        return false;
    pdfLbl->setText(QFileInfo(pdfFile).fileName());
    pdfLbl->setToolTip(pdfFile);
    setWindowTitle(tr("Ostrella - Import Patient CRFs from '%1'").arg(pdfFile));

    // The table lets go of the old data before it is deleted.
    docTable->setDataSource(nullptr);
    delete docData;
    docData = new DocData;
    docData->setDefaultKeys(studyNumber, defaultPatient, defaultVisit, defaultPlate);
    // The keys and this connection have to be in place before the call below, which uses the keys
    // and sends RunLongJob while it reads.
    connect(docData, &DocData::RunLongJob, this, &DocForm::RunLongJob);
    if (docData->readPDF(pdfFile) == 0)
        return false;

    docTable->setDataSource(docData);
    docTable->setFocus();
    // Runs after the data source is set, because it takes the total from the table's row count and
    // looks for identified pages.
    slotSelectedChanged(0);
    // Passes on the task chosen so far, as setDefaultKeys() changes it without a signal.
    docTable->setImportMode(taskBox->currentIndex());
    for (QToolButton *b : { rotateCCW, rotateCW })
        b->setEnabled(true);
    updateZoomButtons();
    return true;
}

bool DocForm::reloadCurrentPage(bool &primary)
{
    primary = false;
    return docTable ? docTable->reloadCurrentPage(primary) : false;
}

void DocForm::showLog()
{
    // Each import's log is shown once.
    if (!logWindow || !logPending)
        return;
    // Cleared before exec(), which runs its own event loop: a second call arriving while the
    // window is open then returns at once.
    logPending = false;
    logWindow->exec();
    logWindow->clear();
}

void DocForm::slotCancel()
{
    reject();
}

// Cancel and the Escape key both end here, so the table is emptied either way.
void DocForm::reject()
{
    docTable->clear();
    QDialog::reject();
}

// Qt's own handler would call reject(). This one accepts the event without it, so it has to empty
// the table itself.
void DocForm::closeEvent(QCloseEvent *event)
{
    docTable->clear();
    event->accept();
}

bool DocForm::event(QEvent *e)
{
    return QDialog::event(e);
}

// Refits the columns when the dialog is shown or resized and when a splitter handle is released.
// The event is then handed on, so nothing is withheld from its target.
bool DocForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == this && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        || (watched != this && event->type() == QEvent::MouseButtonRelease))
        docTable->resizeVisitPlate();
    return QDialog::eventFilter(watched, event);
}

// Nothing is changed before the password is accepted. The dialog closes only if at least one page
// was imported.
void DocForm::slotImport()
{
    const QString prompt = tr("<p align=\"center\">Ready to import <b>%1</b> of <b>%2</b> pages read from "
                              "file:<br><b>%3</b></p>")
                               .arg(numSelected)
                               .arg(docTable->rowCount())
                               .arg(pdfLbl->text().toHtmlEscaped())
        + tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">The import patient CRFs action cannot be "
             "undone!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    if (!EDC::verifyPassword(prompt, false, false, true))
        return;
    // From here to its log the import keeps its account: a lost connection
    // lets the log say where the import stopped and why, and what it did,
    // before the program starts again.
    const AccountedRun accounted;
    // Both stay 0 unless the third task is chosen. The level is then the lowest of 1 to 7 that the
    // user's permissions contain: levels 5 and 3 give 3, and no study, no permissions or no match
    // leaves 0.
    int level = 0;
    int options = 0;
    if (taskBox->currentIndex() == 2) {
        options = 3;
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        const QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
        for (int l = 1; l <= 7; ++l)
            if (levels.contains(l)) {
                level = l;
                break;
            }
    }
    docTable->setPdfName(pdfFile);
    docTable->setDocImpOpt(options);
    docTable->setModeLevel(3, level, true);
    bool taskCreated = false;
    const int imported = docTable->startImport(taskCreated);
    // Made at the first import and used again for later ones. It is a child of the dialog and is
    // destroyed with it.
    if (!logWindow) {
        logWindow = new DisplayForm(this);
        logWindow->setShowPrint(true);
        logWindow->setShowSave(true);
        logWindow->resize(660, 500);
        logWindow->setWindowTitle(tr("Ostrella - Import Patient CRFs"));
    }
    logWindow->setText(docTable->getDocImpLog(), true, true);
    // Allows one showing of this log. After a successful import it stays pending when the dialog
    // closes, so showLog() can still be called then.
    logPending = true;
    // The program starts again once the import has ended: its log is shown
    // now, not by the record tree after the dialog.
    if (docTable->stoppedByLostLink())
        showLog();
    // The locks are released and the table emptied before the dialog closes. TaskCreated goes out
    // after accept(), so its receivers find the dialog already hidden.
    if (imported > 0) {
        docTable->clearLock();
        docTable->clear();
        accept();
        if (taskCreated)
            emit TaskCreated(true);
        return;
    }
    // Nothing was imported: the dialog stays open with its pages, and the
    // log says at once which pages were refused and why.
    if (!docTable->getDocImpLog().isEmpty())
        showLog();
}

void DocForm::slotSelectAll()
{
    docTable->selectAll();
}

void DocForm::slotDeselectAll()
{
    docTable->deselectAll();
}

void DocForm::slotRotateLeft()
{
    docTable->rotateLeft();
}

void DocForm::slotRotateRight()
{
    docTable->rotateRight();
}

void DocForm::updateZoomButtons()
{
    zoomIBtn->setEnabled(scale < 1.5);
    zoomOBtn->setEnabled(scale > 0.2);
    zoomABtn->setEnabled(scale != actualScale);
}

void DocForm::slotZoomOut()
{
    // The limit is tested on the scale before the step. The scale that scaleImage() returns is
    // kept as it is, and the buttons follow from it.
    if (scale > 0.2)
        scale = docImage->scaleImage(0.9);
    updateZoomButtons();
}

void DocForm::slotZoomIn()
{
    if (scale < 1.5)
        scale = docImage->scaleImage(1.1);
    updateZoomButtons();
}

void DocForm::slotZoomActual()
{
    // Takes the very value that updateZoomButtons() compares with, so the exact comparison of two
    // fractions holds there.
    scale = actualScale;
    docImage->scaleImage(1);
    zoomIBtn->setEnabled(true);
    zoomOBtn->setEnabled(true);
    zoomABtn->setEnabled(false);
}

void DocForm::slotImportModeChanged()
{
    docTable->setImportMode(taskBox->currentIndex());
}

// Called by the table's signal and directly with 0 to reset the display. With 3 of 12 pages
// selected the label reads "3/12 pages selected".
void DocForm::slotSelectedChanged(int n)
{
    numSelected = n;
    msgLbl->setText(tr("%1/%2 pages selected").arg(n).arg(docTable->rowCount()));
    // Select All needs at least one page that is identified but not yet selected, so it goes off
    // once all such pages are selected. The table's data source is tested too, because after a
    // failed read docData exists without having been given to the table.
    selAllBtn->setEnabled(docData && docTable->dataSource() && docData->numIdentified() > 0);
    deselAllBtn->setEnabled(n > 0);
    importBtn->setEnabled(n > 0);
}

// Switches Import off until slotSelectedChanged() next runs with at least one page selected.
void DocForm::slotEnableImport()
{
    importBtn->setEnabled(false);
}
