/*
 * Imports definitions from an exported text file into the study's list; kind supplies the texts
 * and field positions, and derived classes the storage and the editor. readFile fills the import
 * records, importNames and the list widget, then verifies the entries without a name clash.
 * Selecting a row shows it in the editor, and slotVerified turns an outcome into a check box or a
 * cross. slotImport copies the ticked entries into the study and saves. Row i of nameListW stands
 * for importNames[i], so the two must be filled and renamed together.
 */
#include "views/gui/ImpDefn.h"

#include "model/Study.h"
#include "util/gui/FileDialogs.h"
#include "views/core/DefnFile.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/SunkenLine.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the whole family: true only while Verify && Apply runs, so a
// failed verification of the pass after reading shows no message box.
bool verifyPopup = false;

// The tick marks an imported entry, the cross a name clash or a failed verification.
QPixmap mark(bool tick)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tick ? QColor(0x00, 0x8a, 0x00) : QColor(0xdb, 0x00, 0x00), 2.5));
    if (tick) {
        p.drawLine(QPointF(2.5, 8.5), QPointF(6.5, 12.5));
        p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 3.5));
    } else {
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    }
    return pm;
}

} // namespace

// Builds two panes: the file's entries on the left, the editor with its verify row on the right.
// The title, the open button's text and the box title set here are defaults that the constructor
// replaces from kind.
void Ui_ImpDefn::setupUi(QDialog *form)
{
    auto tr = [](const char *s) { return QCoreApplication::translate("ImpDefn", s); };
    form->setObjectName(QStringLiteral("ImpDefn"));
    form->resize(810, 700);
    form->setMinimumSize(600, 500);
    form->setWindowTitle(tr("Ostrella - Import"));
    auto *top = new QHBoxLayout(form);

    selFm = new QFrame(form);
    selFm->setObjectName(QStringLiteral("selFm"));
    selFm->setFrameShape(QFrame::Box);
    selFm->setFrameShadow(QFrame::Sunken);
    selFm->setFixedWidth(240);
    auto *left = new QVBoxLayout(selFm);
    auto *btnRow = new QHBoxLayout;
    openBtn = new QToolButton(selFm);
    openBtn->setObjectName(QStringLiteral("openBtn"));
    openBtn->setText(tr("Open"));
    openBtn->setFixedHeight(22);
    openBtn->setFocusPolicy(Qt::StrongFocus);
    closeBtn = new QToolButton(selFm);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setText(tr("Clear"));
    closeBtn->setFixedHeight(22);
    closeBtn->setFocusPolicy(Qt::StrongFocus);
    btnRow->addWidget(openBtn);
    btnRow->addWidget(closeBtn);
    btnRow->addStretch();
    left->addLayout(btnRow);
    line = sunkenLine(selFm, "line");
    left->addWidget(line);
    nameBox = new QGroupBox(tr("Data Task List"), selFm);
    nameBox->setObjectName(QStringLiteral("nameBox"));
    auto *boxLay = new QVBoxLayout(nameBox);
    nameListW = new QListWidget(nameBox);
    nameListW->setObjectName(QStringLiteral("nameListW"));
    nameListW->setFocusPolicy(Qt::StrongFocus);
    boxLay->addWidget(nameListW);
    left->addWidget(nameBox, 1);
    auto *impRow = new QHBoxLayout;
    impBtn = new QPushButton(tr("&Import"), selFm);
    impBtn->setObjectName(QStringLiteral("impBtn"));
    impBtn->setMinimumWidth(90);
    impBtn->setEnabled(false);
    cancelBtn = new QPushButton(tr("&Cancel"), selFm);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setMinimumWidth(90);
    impRow->addWidget(impBtn);
    impRow->addStretch();
    impRow->addWidget(cancelBtn);
    left->addLayout(impRow);
    top->addWidget(selFm);

    widFm = new QFrame(form);
    widFm->setObjectName(QStringLiteral("widFm"));
    widFm->setFrameShape(QFrame::Box);
    widFm->setFrameShadow(QFrame::Sunken);
    auto *right = new QVBoxLayout(widFm);
    fileLbl = new QLabel(widFm);
    fileLbl->setObjectName(QStringLiteral("fileLbl"));
    fileLbl->setFixedHeight(22);
    fileLbl->setAlignment(Qt::AlignCenter);
    // A path may hold characters that rich text would read as markup.
    fileLbl->setTextFormat(Qt::PlainText);
    right->addWidget(fileLbl);
    line_2 = sunkenLine(widFm, "line_2");
    right->addWidget(line_2);
    widArea = new QScrollArea(widFm);
    widArea->setObjectName(QStringLiteral("widArea"));
    widArea->setFrameShape(QFrame::NoFrame);
    widArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // The layout starts empty; setEditor later puts the definition form in it.
    new QVBoxLayout(scrollAreaWidgetContents);
    widArea->setWidget(scrollAreaWidgetContents);
    right->addWidget(widArea, 1);
    line_3 = sunkenLine(widFm, "line_3");
    right->addWidget(line_3);
    auto *verRow = new QHBoxLayout;
    verifyBtn = new QPushButton(tr("Verify && Apply"), widFm);
    verifyBtn->setObjectName(QStringLiteral("verifyBtn"));
    verifyBtn->setMinimumWidth(90);
    verifyBtn->setFocusPolicy(Qt::StrongFocus);
    msgLbl = new QLabel(widFm);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    verRow->addWidget(verifyBtn);
    verRow->addWidget(msgLbl, 1);
    right->addLayout(verRow);
    top->addWidget(widFm, 1);
}

ImpDefn::ImpDefn(QWidget *parent, const ImpDefnKind &k)
    : QDialog(parent)
    , kind(k)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(text(kind.title));
    openBtn->setText(text(kind.openText));
    openBtn->setToolTip(text(kind.openTip));
    nameBox->setTitle(text(kind.boxTitle));
    nameListW->setSelectionBehavior(QAbstractItemView::SelectRows);
    nameListW->setSelectionMode(QAbstractItemView::SingleSelection);
    nameListW->setContextMenuPolicy(Qt::CustomContextMenu);

    selectMenu = new QMenu(this);
    selectAllAct = selectMenu->addAction(tr("Select All"));
    deselectAllAct = selectMenu->addAction(tr("Deselect All"));
    selectAllAct->setEnabled(false);
    deselectAllAct->setEnabled(false);
    connect(selectAllAct, &QAction::triggered, this, &ImpDefn::slotSelectAll);
    connect(deselectAllAct, &QAction::triggered, this, &ImpDefn::slotDeselectAll);
    // These two signals drive the dialog: a new current row loads the editor, and a changed item,
    // such as a tick or a new text, makes the Import button and the select menu be worked out
    // again. Code that alters items without wanting this has to block the list's signals and
    // refresh afterwards.
    connect(nameListW, &QListWidget::currentRowChanged, this, &ImpDefn::slotNameSelected);
    connect(nameListW, &QListWidget::itemChanged, this, &ImpDefn::slotEnableImport);
    connect(nameListW, &QListWidget::customContextMenuRequested, this, &ImpDefn::slotContextMenuRequested);
    connect(impBtn, &QPushButton::clicked, this, &ImpDefn::slotImport);
    connect(openBtn, &QToolButton::clicked, this, &ImpDefn::slotOpenFile);
    connect(closeBtn, &QToolButton::clicked, this, &ImpDefn::slotCloseFile);
    connect(cancelBtn, &QPushButton::clicked, this, &ImpDefn::slotCancel);
    connect(verifyBtn, &QPushButton::clicked, this, qOverload<>(&ImpDefn::slotVerify));
    slotVerifyRequired(false);
}

QString ImpDefn::text(const char *source) const
{
    return QCoreApplication::translate(metaObject()->className(), source);
}

// An answer waiting in ModalSeam takes the place of the event loop: the dialog is not shown, the
// answer becomes its result, and the title and file label are noted. The key is the run-time class
// name, so a derived dialog is addressed by its own name.
int ImpDefn::exec()
{
    int answer = 0;
    const QString name = QString::fromLatin1(metaObject()->className());
    if (ModalSeam::takeNextAnswer(name, &answer)) {
        ModalSeam::noteShown(name, windowTitle(), fileLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ImpDefn::setEditor(QWidget *w)
{
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    w->setParent(scrollAreaWidgetContents);
    scrollAreaWidgetContents->layout()->addWidget(w);
    // setParent hides a widget, so without this call the editor would not appear in a dialog
    // already open.
    w->show();
}

void ImpDefn::showEvent(QShowEvent *event)
{
    // The dialog opens wide enough for the whole definition form as the
    // study has filled it: the scroll area only scrolls it up and down.
    widArea->setMinimumWidth(scrollAreaWidgetContents->minimumSizeHint().width()
        + widArea->verticalScrollBar()->sizeHint().width() + 2 * widArea->frameWidth());
    // If the layout needs 900, a dialog 810 wide grows to 900, while one already 1000 wide keeps
    // its width. The minimum is only ever raised.
    const int wide = layout()->totalMinimumSize().width();
    setMinimumWidth(qMax(minimumWidth(), wide));
    if (width() < wide)
        resize(wide, height());
    QDialog::showEvent(event);
}

// The check state role itself is the mark: a row has a box when the role holds a value, ticked or
// not. Storing an empty QVariant there removes the box, and setCheckState on a row without one
// creates it.
bool ImpDefn::hasBox(const QListWidgetItem *item) const
{
    return item->data(Qt::CheckStateRole).isValid();
}

// An entry without a clash starts ticked, so it will be imported unless the user unticks it or its
// verification fails.
void ImpDefn::addName(const QString &name, bool valid, const QString &tip)
{
    auto *item = new QListWidgetItem(name);
    if (valid) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setIcon(mark(false));
    }
    item->setToolTip(tip);
    nameListW->addItem(item);
}

void ImpDefn::showError(const QString &message, bool wrap)
{
    MesgForm box(this);
    box.setWindowTitle(windowTitle());
    box.setIcon(QMessageBox::Critical);
    box.setMesg(message, wrap);
    box.exec();
}

// ---- reading -------------------------------------------------------------------

void ImpDefn::slotOpenFile()
{
    const QString path = getOpenFileName(this, text(kind.caption), QString(), tr("Text File (*.txt *.dat)"));
    if (path.isEmpty()) {
        activateWindow();
        return;
    }
    readFile(path);
}

// Returns an empty string on success, otherwise the message already shown to the user. The old
// file's entries are cleared before the new file is opened, so a failure leaves the list empty.
QString ImpDefn::readFile(const QString &path)
{
    slotCloseFile();
    importClear();
    importNames.clear();
    studyNames.clear();
    // The names are fetched again for each file, so that entries imported from an earlier one
    // count as clashes.
    if (hasStudyList())
        studyNames = studyListNames();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString error = tr("Error: unable to read file:<br>%1").arg(path.toHtmlEscaped());
        showError(error, true);
        activateWindow();
        return error;
    }
    QTextStream in(&file);
    const DefnFile::Lines read = DefnFile::read(in, QString::fromLatin1(kind.headerPrefix), kind.shortest);
    file.close();
    QString error;
    if (read.result == DefnFile::Result::NotValid)
        error = text(kind.notValid) + QStringLiteral("<br><br>") + tr("Please re-export this file and try again.");
    QStringList names;
    if (error.isEmpty()) {
        // The lines and names of the result run in parallel. A line that importAdd refuses must
        // lose its name too, or the list would show an entry without a record.
        for (int i = 0; i < read.lines.size(); ++i) {
            if (importAdd(read.lines.at(i)))
                names << read.names.at(i);
        }
        if (names.isEmpty())
            error = text(kind.nothingFound);
    }
    if (!error.isEmpty()) {
        showError(error, true);
    } else {
        fileLbl->setText(tr("Input File: %1").arg(path));
        // The entries follow the file's order.
        importNames = names;
        // Signals are off while the rows are added and come on again when this block ends, since
        // the verification below depends on them.
        const QSignalBlocker quiet(nameListW);
        for (const QString &name : importNames) {
            if (studyNames.contains(name))
                addName(name, false, text(kind.clash));
            else
                addName(name, true, QString());
        }
    }
    if (error.isEmpty() && !importNames.isEmpty()) {
        // Every entry without a clash is verified once, without message boxes.
        for (int row = 0; row < nameListW->count(); ++row) {
            if (!hasBox(nameListW->item(row)))
                continue;
            // Making the row current fires slotNameSelected, which loads the entry into the editor
            // for verifyEditor to check. An outcome reported without a row number is put on the
            // current row, so the two calls belong together.
            nameListW->setCurrentRow(row);
            verifyEditor();
        }
        nameListW->setCurrentRow(0);
    }
    activateWindow();
    nameListW->setFocus();
    slotEnableImport();
    return error;
}

// The import records and importNames outlive this call; readFile and closeEvent clear them. Until
// then the emptied list has no current row, and the row slots return on -1.
void ImpDefn::slotCloseFile()
{
    clearEditor();
    // Without this, clearing could move the current row and load an entry into the editor that was
    // just emptied.
    const QSignalBlocker quiet(nameListW);
    nameListW->clear();
    fileLbl->clear();
    impBtn->setEnabled(false);
    slotVerifyRequired(false);
    slotEnableSelectMenu();
}

void ImpDefn::slotCancel()
{
    clearEditor();
    slotCloseFile();
    reject();
}

void ImpDefn::closeEvent(QCloseEvent *event)
{
    importClear();
    studyNames.clear();
    importNames.clear();
    slotCloseFile();
    clearEditor();
    event->accept();
}

// ---- entries -------------------------------------------------------------------

void ImpDefn::slotNameSelected(int row)
{
    if (row < 0 || row >= importNames.size())
        return;
    clearEditor();
    showInEditor(importNames.at(row));
}

void ImpDefn::slotNameChanged(const QString &name)
{
    slotNameChanged(nameListW->currentRow(), name);
}

// A record is looked up by its name, so a rename takes the line out, changes its first field and
// adds it again. Renaming "A" to "B" turns "A|x|y" into "B|x|y". A name without an import line is
// left as it is.
void ImpDefn::slotNameChanged(int row, const QString &name)
{
    if (row < 0 || row >= importNames.size())
        return;
    const QString old = importNames.at(row);
    const QString line = importLine(old);
    if (line.isEmpty())
        return;
    QStringList fields = line.split(QLatin1Char('|'));
    fields[0] = name;
    importRemove(old);
    if (!importAdd(fields.join(QLatin1Char('|'))))
        return;
    importNames[row] = name;
    // setText reports a changed item and so runs slotEnableImport; a row whose name became empty
    // no longer counts for Import.
    if (QListWidgetItem *item = nameListW->item(row))
        item->setText(name);
}

void ImpDefn::slotVerified(bool ok, const QString &message)
{
    slotVerified(nameListW->currentRow(), ok, message);
}

// Moves a row between importable and refused. A row that has a box keeps its tick as it was, one
// that gains a box starts unticked so that the user has to choose it, and a failure removes the
// box and with it the chance to import.
void ImpDefn::slotVerified(int row, bool ok, const QString &message)
{
    if (row < 0 || row >= importNames.size())
        return;
    QListWidgetItem *item = nameListW->item(row);
    if (!item)
        return;
    {
        // Each setter below could report a changed item and run slotEnableImport on a half-changed
        // row. The refresh comes once, after this block.
        const QSignalBlocker quiet(nameListW);
        if (ok) {
            if (!hasBox(item)) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
                item->setIcon(QIcon());
            }
        } else {
            item->setData(Qt::CheckStateRole, QVariant());
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setIcon(mark(false));
        }
        item->setToolTip(message);
    }
    slotVerifyRequired(!ok);
    slotEnableSelectMenu();
    slotEnableImport();
    if (verifyPopup && !ok && !message.isEmpty())
        showError(message, false);
    else
        nameListW->setFocus();
}

void ImpDefn::slotVerify()
{
    // The flag has to cover the emit, because directly connected slots run inside it and their
    // outcome reaches slotVerified before it returns.
    verifyPopup = true;
    emit DoVerify();
    verifyPopup = false;
}

void ImpDefn::slotVerifyRequired(bool required)
{
    QPalette pal = msgLbl->palette();
    pal.setColor(QPalette::WindowText, required ? Qt::red : Qt::black);
    msgLbl->setPalette(pal);
    verifyBtn->setEnabled(required);
    msgLbl->setText(required ? tr("Verify and Apply changes are required") : QString());
}

void ImpDefn::slotEnableImport()
{
    slotEnableSelectMenu();
    impBtn->setEnabled(false);
    for (int i = 0; i < nameListW->count(); ++i) {
        const QListWidgetItem *item = nameListW->item(i);
        if (hasBox(item) && item->checkState() == Qt::Checked && !item->text().isEmpty()) {
            impBtn->setEnabled(true);
            return;
        }
    }
}

void ImpDefn::slotEnableSelectMenu()
{
    // A list with ticked and unticked boxes turns both actions on; a list without boxes turns both
    // off.
    bool unticked = false, ticked = false;
    for (int i = 0; i < nameListW->count(); ++i) {
        const QListWidgetItem *item = nameListW->item(i);
        if (!hasBox(item))
            continue;
        (item->checkState() == Qt::Checked ? ticked : unticked) = true;
    }
    selectAllAct->setEnabled(unticked);
    deselectAllAct->setEnabled(ticked);
}

void ImpDefn::slotSelectAll()
{
    for (int i = 0; i < nameListW->count(); ++i) {
        QListWidgetItem *item = nameListW->item(i);
        // Rows without a box must be passed over: setCheckState would give them one and make a
        // clashing or failed entry importable.
        if (hasBox(item) && item->checkState() != Qt::Checked)
            item->setCheckState(Qt::Checked);
    }
    slotEnableSelectMenu();
}

void ImpDefn::slotDeselectAll()
{
    for (int i = 0; i < nameListW->count(); ++i) {
        QListWidgetItem *item = nameListW->item(i);
        if (hasBox(item) && item->checkState() == Qt::Checked)
            item->setCheckState(Qt::Unchecked);
    }
    slotEnableSelectMenu();
}

void ImpDefn::slotContextMenuRequested()
{
    selectMenu->exec(QCursor::pos());
}

// ---- importing -----------------------------------------------------------------

void ImpDefn::markImported(QListWidgetItem *item)
{
    // With its box gone, slotImport passes the entry over from now on.
    const QSignalBlocker quiet(nameListW);
    item->setData(Qt::CheckStateRole, QVariant());
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setIcon(mark(true));
    item->setToolTip(text(kind.imported));
}

// Collects the ticked rows and asks, then stamps each entry and adds it to the study's list, and
// drops the import records only after the save. A row that studyAdd refuses is not marked as
// imported and keeps its box and record.
void ImpDefn::slotImport()
{
    QList<int> rows;
    QStringList names;
    for (int row = 0; row < nameListW->count() && row < importNames.size(); ++row) {
        const QListWidgetItem *item = nameListW->item(row);
        if (item->text().isEmpty() || !hasBox(item) || item->checkState() != Qt::Checked)
            continue;
        if (importLine(importNames.at(row)).isEmpty())
            continue;
        rows << row;
        // The question is rich text, so a name holding an angle bracket or an ampersand has to be
        // escaped.
        names << importNames.at(row).toHtmlEscaped();
    }
    if (rows.isEmpty() || !hasStudyList())
        return;
    const QString sep = QStringLiteral("<br>&nbsp;-&nbsp;");
    AskForm ask(this);
    ask.setWindowTitle(windowTitle());
    ask.setMesg(windowTitle(), text(kind.confirm) + sep + names.join(sep), QString(), false);
    ask.setButtonLabel(tr("Import"), tr("Cancel"));
    if (ask.exec() != 1)
        return;

    const Study *s = currentStudy();
    const QString stamp = s ? s->getQueryTimestamp() : QString();
    QList<int> added;
    for (int row : rows) {
        const QString name = importNames.at(row);
        QStringList fields = importLine(name).split(QLatin1Char('|'));
        // Both positions must exist before they are written: if they were 9 and 10, a line of 5
        // fields would be padded to 11.
        while (fields.size() <= qMax(kind.createdField, kind.modifiedField))
            fields << QString();
        fields[kind.createdField] = stamp;
        fields[kind.modifiedField] = stamp;
        const QString line = fields.join(QLatin1Char('|'));
        // The import record is exchanged for the stamped line, so it matches what the study's list
        // is offered.
        importRemove(name);
        importAdd(line);
        if (studyAdd(line))
            added << row;
    }
    if (added.isEmpty())
        return;
    // The import record stays until the server has the list: a failed save
    // marks nothing imported, takes the added definitions out of the
    // study's list again and reloads it.
    if (!saveStudyList()) {
        for (int row : added)
            studyRemove(importNames.at(row));
        reloadStudyList();
        // The ticks are still set, so Import stays available for another try.
        slotEnableImport();
        return;
    }
    reloadStudyList();
    const int current = nameListW->currentRow();
    for (int row : added) {
        importRemove(importNames.at(row));
        markImported(nameListW->item(row));
    }
    slotEnableImport();
    // The current row has not moved, so the list sends no signal; this call refreshes the editor
    // now that the entry's import record has been removed.
    if (added.contains(current))
        slotNameSelected(current);
}
