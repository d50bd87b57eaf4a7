/*
 * Lists a page's images in a table and shows the chosen one in one or two panes, with what the
 * server reports about each. A table is filled from a record or from bare names; both ways run
 * prepareTable, addRow per image and finishTable, which sorts the rows, asks the server for
 * missing details and selects the primary row. Selection goes through slotAboutToChange, which
 * places the image in a pane and sets the buttons from the row's status text and the user's
 * rights. Server replies arrive in event(), which stores their content and emits RequestProcessed
 * to end the nested loop that waitFor runs. Study and rights must be set before the table is
 * filled, since the first selection already uses both.
 */
#include "fax/review/ReviewForm.h"

#include "dataview/canvas/CrfView.h"
#include "entry/EDC.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "media/MediaTypes.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The row that is current, shared by every review dialog (only one is open
// at a time: they are modal), and whether the next received-time answer
// fits the columns.
QTreeWidgetItem *rasNode = nullptr;
bool resize_cols = false;

// The values index both the header labels in buildForm and the cells written by addRow, so the
// order here and the order of the labels must change together.
enum Column { ColWindow = 0, ColImage = 1, ColType = 2, ColSort = 3, ColReceived = 4, ColStatus = 5, ColSender = 6 };

// A row's status text is also its state: the selection code reads it back to decide which buttons
// apply. The star is tested by starred(), so "*primary" counts as both primary and starred, while
// " secondary" has a blank where the star would be.
QString stStarPrimary()
{
    return ReviewForm::tr("*primary");
}
QString stSecondary()
{
    return ReviewForm::tr(" secondary");
}
QString stNewImage()
{
    return ReviewForm::tr(" new image");
}

bool starred(const QString &state)
{
    return state.startsWith(QLatin1Char('*'));
}

QFrame *boxFrame(QWidget *parent, const char *name, QFrame::Shadow shadow)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(shadow);
    return f;
}

// Auto-default is off because a dialog would otherwise let the Return key press a button, and
// Return in the table is meant to swap the panes.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The unchecked cast holds because addRow, which creates the table's rows, makes them as
// VXtreeWidgetItem. A row of another class must not be put in the tree.
VXtreeWidgetItem *asItem(QTreeWidgetItem *item)
{
    return static_cast<VXtreeWidgetItem *>(item);
}

} // namespace

ReviewForm::ReviewForm(MediaManager *m, QWidget *parent)
    : QDialog(parent)
    , manager(m)
{
    // The widgets must exist before the connections below use them.
    buildForm();
    loop = new VXeventLoop(this);
    // Ends the nested loop in waitFor; the status carried by the signal becomes the value that
    // loop->exec returns there.
    connect(this, &ReviewForm::RequestProcessed, loop, &VXeventLoop::slotQuit);
    connect(this, &ReviewForm::RequestError, this, &ReviewForm::slotRequestError);
    connect(rasTree, &VXtreeWidget::AboutToChange, this, &ReviewForm::slotAboutToChange);
    connect(rasTree, &VXtreeWidget::DoubleClicked, this, [this](QTreeWidgetItem *item, int) { slotSwapImage(item); });
    connect(rasTree, &VXtreeWidget::ReturnPressed, this, &ReviewForm::slotSwapImage);
    for (MediaStack *pane : { pane1, pane2 }) {
        connect(pane, &MediaStack::MediaIsAvailable, this, &ReviewForm::slotSetCrfPosition);
        connect(pane, &MediaStack::UpdateMediaType, this, &ReviewForm::slotUpdateMediaType);
    }
    // The second pane follows the first one's scrolling, not the reverse.
    connect(pane1->crfView()->horizontalScrollBar(), &QScrollBar::valueChanged, pane2->crfView()->horizontalScrollBar(),
        &QScrollBar::setValue);
    connect(pane1->crfView()->verticalScrollBar(), &QScrollBar::valueChanged, pane2->crfView()->verticalScrollBar(),
        &QScrollBar::setValue);
    connect(prmBtn, &QPushButton::clicked, this, &ReviewForm::slotPrimary);
    connect(fixBtn, &QPushButton::clicked, this, &ReviewForm::slotFixKey);
    connect(delBtn, &QPushButton::clicked, this, &ReviewForm::slotDelete);
    connect(rstBtn, &QPushButton::clicked, this, &ReviewForm::slotReset);
    connect(okBtn, &QPushButton::clicked, this, &ReviewForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &ReviewForm::slotCancel);
    // The position of each entry is the split mode itself: 0 is one pane, 1 left and right, 2 top
    // and bottom. The signal is connected only after the list is filled, so filling it does not
    // run the slot; the direct call below does that once.
    splitBox->addItems({ tr("No"), tr("Left-Right"), tr("Top-Bottom") });
    splitBox->setCurrentIndex(0);
    connect(splitBox, &QComboBox::currentIndexChanged, this, &ReviewForm::slotSplitModeChanged);
    slotSplitModeChanged();
    iconLbl->hide();
}

ReviewForm::~ReviewForm()
{
    // The pointer is shared by all review dialogs, so it is cleared only when it names a row of
    // this tree. The search compares addresses and does not read the row, so a pointer into
    // another tree does no harm here.
    if (rasNode && rasTree->indexOfTopLevelItem(rasNode) >= 0)
        rasNode = nullptr;
}

void ReviewForm::buildForm()
{
    setObjectName(QStringLiteral("ReviewForm"));
    resize(780, 600);
    setMinimumSize(550, 400);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Review Images"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(8, 8, 8, 8);

    tblFm = boxFrame(this, "tblFm", QFrame::Sunken);
    auto *top = new QHBoxLayout(tblFm);
    top->setContentsMargins(4, 4, 4, 4);
    rasFm = boxFrame(tblFm, "rasFm", QFrame::Plain);
    auto *rasLayout = new QVBoxLayout(rasFm);
    rasLayout->setContentsMargins(0, 0, 0, 0);
    rasTree = new VXtreeWidget(rasFm);
    rasTree->setObjectName(QStringLiteral("rasTree"));
    rasTree->setColumnCount(7);
    // Seven labels for seven columns, in the order of the Column enum. The fourth, the sort key,
    // is hidden just below.
    rasTree->setHeaderLabels(
        { tr("Window  "), tr("Image ID"), tr("Type"), tr("YY raster"), tr("Received"), tr("Status"), tr("Sender ID") });
    rasTree->setColumnHidden(ColSort, true);
    rasTree->setRootIsDecorated(false);
    rasTree->setFocusPolicy(Qt::WheelFocus);
    rasTree->setSortingEnabled(true);
    QHeaderView *header = rasTree->header();
    // With header clicks and moves off, the user cannot change the order that finishTable sets.
    header->setSortIndicatorShown(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rasLayout->addWidget(rasTree);
    top->addWidget(rasFm, 1);
    auto *buttons = new QVBoxLayout;
    prmBtn = button(tblFm, "prmBtn", tr("&Primary"));
    fixBtn = button(tblFm, "fixBtn", tr("&Fix Keys"));
    delBtn = button(tblFm, "delBtn", tr("&Delete"));
    rstBtn = button(tblFm, "rstBtn", tr("&Reset"));
    buttons->addWidget(prmBtn);
    buttons->addWidget(fixBtn);
    buttons->addWidget(delBtn);
    buttons->addStretch();
    buttons->addWidget(rstBtn);
    top->addLayout(buttons);
    grid->addWidget(tblFm, 0, 0);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    crfFm = boxFrame(splitter, "crfFm", QFrame::Sunken);
    crfF2 = boxFrame(splitter, "crfF2", QFrame::Sunken);
    auto *l1 = new QVBoxLayout(crfFm);
    l1->setContentsMargins(1, 1, 1, 1);
    pane1 = new MediaStack(manager, crfFm);
    l1->addWidget(pane1);
    auto *l2 = new QVBoxLayout(crfF2);
    l2->setContentsMargins(1, 1, 1, 1);
    pane2 = new MediaStack(manager, crfF2);
    l2->addWidget(pane2);
    splitter->addWidget(crfFm);
    splitter->addWidget(crfF2);
    grid->addWidget(splitter, 1, 0);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(0, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0);

    auto *bottom = new QHBoxLayout;
    iconLbl = new QLabel(this);
    iconLbl->setObjectName(QStringLiteral("iconLbl"));
    iconLbl->setFixedWidth(18);
    iconLbl->setPixmap(
        MesgForm::standardIcon(QMessageBox::Critical).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    msgLbl = new QLabel(this);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    auto *splitLbl = new QLabel(tr("Split"), this);
    splitLbl->setObjectName(QStringLiteral("label"));
    splitBox = new QComboBox(this);
    splitBox->setObjectName(QStringLiteral("splitBox"));
    okBtn = button(this, "okBtn", tr("&Apply"));
    cancelBtn = button(this, "cancelBtn", tr("&Cancel"));
    bottom->addWidget(iconLbl);
    bottom->addWidget(msgLbl, 1);
    bottom->addWidget(splitLbl);
    bottom->addWidget(splitBox);
    bottom->addSpacing(20);
    bottom->addWidget(okBtn);
    bottom->addWidget(cancelBtn);
    grid->addLayout(bottom, 3, 0);
}

// ---- inputs ----------------------------------------------------------------------

void ReviewForm::setStudy(Study *s)
{
    // The old study's signals are cut before the pointer is replaced; otherwise its ImageAvailable
    // would still reach this dialog.
    if (study)
        disconnect(study, nullptr, this, nullptr);
    study = s;
    record = nullptr;
    rasNode = nullptr;
    // A new study starts in view mode with no rights, so setImageAction has to be called after
    // this and before the table is filled.
    viewMode = true;
    modifyAllowed = deleteAllowed = false;
    receivedRunning = false;
    resize_cols = false;
    loop->setDB(s ? s->getDB() : nullptr);
    for (MediaStack *pane : { pane1, pane2 }) {
        pane->setStudy(s);
        pane->crfView()->setStudy(s);
        pane->viewMedia(QString(), nullptr);
    }
    pane1Row = pane2Row = nullptr;
    // Received times and pending request ids belong to the previous study and its connection, so
    // none of them is carried over. A null study leaves the dialog empty and the loop without a
    // connection.
    receivedCache.clear();
    pendingReceipts.clear();
    msgLbl->clear();
    iconLbl->hide();
    if (s)
        connect(s, &Study::ImageAvailable, this, &ReviewForm::slotImageAvailable);
}

void ReviewForm::setImageAction(bool mayModify, bool mayDelete)
{
    modifyAllowed = mayModify;
    deleteAllowed = mayDelete;
    // Either right alone is enough to leave view mode; the buttons for the right that is lacking
    // are then switched off in slotAboutToChange.
    viewMode = !mayModify && !mayDelete;
}

// Puts the century before a name that starts with a two-digit year, so that plain text order is
// date order across a century change. With start year 1990, "95..." gives 1995 and the key
// "1995...", while "05..." gives 1905, which is before 1990, so 2005 and the key "2005...".
QString ReviewForm::sortKey(const QString &name, int startYear)
{
    // Names beginning with four zeros get "00" in front and so sort below every dated name; in the
    // descending table they come last.
    if (name.startsWith(QLatin1String("0000")))
        return QStringLiteral("00") + name;
    const int yy = name.left(2).toInt();
    int year = yy + (startYear - startYear % 100);
    if (year < startYear)
        year += 100;
    return QString::number(year / 100) + name;
}

// Looks for the translated word inside the status text, so a translation of "*primary" must
// contain the translation of "primary", or the row is no longer recognised. The secondary and
// delete tests work the same way on their own words.
bool ReviewForm::isPrimaryState(const QString &state)
{
    return state.contains(tr("primary").trimmed());
}

bool ReviewForm::isSecondaryState(const QString &state)
{
    return state.contains(tr("secondary").trimmed());
}

bool ReviewForm::isDeleteState(const QString &state)
{
    return state.contains(tr("delete").trimmed());
}

// Returns the shared pointer only if it is a row of this dialog's tree, else null, so callers need
// no check of their own against a row of another dialog.
QTreeWidgetItem *ReviewForm::currentRow() const
{
    return rasNode && rasTree->indexOfTopLevelItem(rasNode) >= 0 ? rasNode : nullptr;
}

void ReviewForm::prepareTable()
{
    const int mode = getReviewSplitMode();
    // Clearing also sets record to null, which is why setRecord assigns its record only after this
    // call.
    clearTable();
    // The value -1 means that no scroll position is known yet, so the first image selected opens
    // at the top left.
    savedV = savedH = -1;
    initPrimary.clear();
    newPrim.clear();
    rasTree->setFocus();
    msgLbl->clear();
    // A stored mode outside 0 to 2 falls back to one pane. The slot is also called directly,
    // because the combo box sends no signal when the index stays the same.
    splitBox->setCurrentIndex(mode >= 0 && mode <= 2 ? mode : 0);
    slotSplitModeChanged();
}

// Builds one row from what is known already. The type is "EDC" for a name that is not a fax image,
// else the study's media type, or "---" while that is unknown; a kind given by the caller wins if
// it has a display text. The row belongs to the tree.
VXtreeWidgetItem *ReviewForm::addRow(const QString &name, bool primary, const QString &kind)
{
    auto *item = new VXtreeWidgetItem(rasTree);
    item->setLeafLevel(true);
    item->setText(ColImage, name);
    QString type = tr("EDC");
    if (isFaxImage(name)) {
        type = study ? study->getMediaType(name) : QString();
        if (type.isEmpty())
            type = QStringLiteral("---");
    }
    const QString display = kind.isEmpty() ? QString() : mediaDisplayType(kind);
    item->setText(ColType, display.isEmpty() ? type : display);
    item->setText(ColSort, sortKey(name, study ? study->getStartYear() : 1990));
    item->setText(ColReceived, tr("unknown"));
    item->setText(ColSender, QString());
    // An image asked about earlier in this study gets its time and sender from the cache, stored
    // as "received|sender"; requestReceived then skips it.
    const auto cached = receivedCache.constFind(name);
    if (cached != receivedCache.constEnd()) {
        item->setText(ColReceived, cached->section(QLatin1Char('|'), 0, 0));
        item->setText(ColSender, cached->section(QLatin1Char('|'), 1));
    }
    item->setText(ColStatus, primary ? stStarPrimary() : stSecondary());
    item->setColorMode(primary ? VXtreeWidgetItem::ColorNormal : VXtreeWidgetItem::ColorDimmed);
    return item;
}

void ReviewForm::finishTable(const QList<int> &columns)
{
    // The key begins with the full year, so descending order puts the newest image first.
    if (rasTree->topLevelItemCount() > 1)
        rasTree->sortItems(ColSort, Qt::DescendingOrder);
    requestKinds();
    // This runs a nested event loop for each image not in the cache, so the rows must be complete
    // by now and replies are handled before the primary row is selected.
    requestReceived();
    QTreeWidgetItem *primary = nullptr;
    for (int i = 0; i < rasTree->topLevelItemCount() && !primary; ++i)
        if (isPrimaryState(rasTree->topLevelItem(i)->text(ColStatus)))
            primary = rasTree->topLevelItem(i);
    // With no primary row this passes null, which selects nothing but still applies the view mode
    // and rights to the buttons.
    slotAboutToChange(primary);
    for (int c : columns)
        rasTree->resizeColumnToContents(c);
    // A freshly filled table has no change to apply, so Apply starts disabled whatever the
    // selection did.
    okBtn->setEnabled(false);
    pane1->crfView()->switchBackground();
    pane2->crfView()->switchBackground();
}

void ReviewForm::setRecord(Record *r, EDC_Work mode, int level)
{
    prepareTable();
    iconLbl->hide();
    passwordRequired = false;
    workMode = mode;
    signLevel = level;
    record = r;
    if (record) {
        const QString primary = record->getImageName();
        addRow(primary, true, QString());
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        passwordRequired = perm
            && perm->needPassword(
                (unsigned long long)record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
        // Both start equal to the record's primary image, so nothing counts as a change of primary
        // yet.
        initPrimary = newPrim = primary;
        QStringList names = record->getSecondaryList().keys();
        std::sort(names.begin(), names.end());
        for (const QString &name : names)
            addRow(name, false, QString());
        finishTable({ 0, 1, 2, 4, 5 });
    } else {
        okBtn->setEnabled(false);
        pane1->crfView()->switchBackground();
        pane2->crfView()->switchBackground();
    }
}

void ReviewForm::setImageList(
    const QString &newImage, const QString &primary, const QList<QString> &secondaries, const QStringList &mediaKinds)
{
    prepareTable();
    // Without a record, showInPane takes the plate from imagePlate when it looks up blinded
    // fields.
    record = nullptr;
    iconLbl->show();
    addRow(primary, true, QString());
    // Added as a row that is not primary, which dims it, and then given the "new image" status in
    // place of "secondary".
    if (!newImage.isEmpty())
        addRow(newImage, false, QString())->setText(ColStatus, stNewImage());
    // value(i) gives an empty text when there are fewer kinds than images, and addRow then falls
    // back to the study's media type.
    for (int i = 0; i < secondaries.size(); ++i)
        addRow(secondaries.at(i), false, mediaKinds.value(i));
    finishTable({ 0, 1, 2, 4, 5, 6 });
}

// The name is kept even if no row has it; in that case the selection stays as it was.
void ReviewForm::setReview(const QString &image)
{
    reviewImage = image;
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i)
        if (rasTree->topLevelItem(i)->text(ColImage) == image) {
            slotAboutToChange(rasTree->topLevelItem(i));
            return;
        }
}

// ---- received information ----------------------------------------------------------

bool ReviewForm::connected() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// Blocks in a nested loop until the reply to request `id` has come, with user input held back so
// that rows cannot be clicked away meanwhile. An image becoming available returns 0 and the loop
// runs again; a following reply with 200 then gives true. The loop also stops if the study is
// destroyed, and the result is then false unless the reply was in.
bool ReviewForm::waitFor(quint16 id)
{
    // An image that becomes available ends the wait too (status 0); the
    // wait goes on until the request's own reply is in.
    awaitedId = id;
    awaitedReply = false;
    do {
        lastStatus = loop->exec(QEventLoop::ExcludeUserInputEvents, true);
    } while (!awaitedReply && lastStatus == 0 && study);
    awaitedId = 0;
    return awaitedReply && lastStatus == 200;
}

// Asks for the received time and sender of each fax image not in the cache, one request at a time.
// Without a connection the rows keep "unknown".
void ReviewForm::requestReceived()
{
    resize_cols = true;
    if (!connected())
        return;
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        const QString name = rasTree->topLevelItem(i)->text(ColImage);
        if (!isFaxImage(name) || receivedCache.contains(name))
            continue;
        // While this is set, event() opens no error box for a failed receipt; the row just keeps
        // its "unknown".
        receivedRunning = true;
        // The server is asked by the first nine characters, but the reply is filed under the full
        // name through pendingReceipts, so the id must be stored before the wait begins.
        const quint16 id = study->getDB()->incomingReceipt(this, name.left(9));
        pendingReceipts.insert(id, name);
        waitFor(id);
        receivedRunning = false;
        // The study may be destroyed while the loop runs, and the next pass would use its
        // connection.
        if (!study)
            return;
    }
}

// Takes the last line of the reply, whose fields are sender, received time and at least one more,
// parted by bars. A last line of "A"|"B"|C shows B as received and A as sender and is cached as
// B|A. With fewer than three fields nothing is stored, so the image is asked for again next time.
void ReviewForm::readReceipt(const QString &image, const QByteArray &body)
{
    QTextStream in(body);
    in.setEncoding(QStringConverter::Utf8);
    QString last;
    QString line;
    while (in.readLineInto(&line))
        last = line;
    const QStringList f = last.split(QLatin1Char('|'));
    if (f.size() < 3)
        return;
    const QString received = QString(f.at(1)).remove(QLatin1Char('"'));
    const QString sender = QString(f.at(0)).remove(QLatin1Char('"'));
    receivedCache.insert(image, received + QLatin1Char('|') + sender);
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = rasTree->topLevelItem(i);
        if (row->text(ColImage) == image) {
            row->setText(ColReceived, received);
            row->setText(ColSender, sender);
            break;
        }
    }
    // Only the first receipt after a table is filled fits the columns; later ones leave the widths
    // alone.
    if (resize_cols) {
        resize_cols = false;
        for (int c : { 0, 1, 2, 4, 5, 6 })
            rasTree->resizeColumnToContents(c);
    }
}

// Takes the database replies and passes other events to the base class. A reply is stored first
// and RequestProcessed emitted last, so the code resumed after waitFor finds errText, savedLines
// or sequenceText already filled.
bool ReviewForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const int status = ev->status;
    // The test for a nonzero awaitedId keeps a reply with id 0 from counting as awaited when
    // nothing is being waited for.
    if (awaitedId && ev->requestId == awaitedId)
        awaitedReply = true;
    const QString &kind = ev->contentType;
    if (kind.isEmpty() && status == DB::pageWriteRefused) {
        // A write the connection did not send: the page changed under a
        // lost lock, or could not be checked. The write's caller says why,
        // in the connection's words (rich text), and changes nothing.
        errText = tr("Nothing was changed in this page's images.<br>Cause: ") + ev->message;
        emit RequestProcessed(status);
        return true;
    }
    if (kind.isEmpty() && status != 200) {
        // A 404 is passed on as a status without a text, so it opens no error box; neither does
        // "Record in use".
        const QString message = status == 404 ? QString() : ev->message;
        // Emitted before RequestError because slotRequestError opens a modal box, and the waiting
        // loop should already have been told to quit by then.
        emit RequestProcessed(status);
        pendingReceipts.remove(ev->requestId);
        if (!receivedRunning && !message.isEmpty() && message != QLatin1String("Record in use"))
            emit RequestError(message);
        return true;
    }
    if (kind == QLatin1String("vessaro/incomingreceipt")) {
        const QString image = pendingReceipts.value(ev->requestId);
        if (status == 200 && !image.isEmpty())
            readReceipt(image, ev->bodyBytes());
        pendingReceipts.remove(ev->requestId);
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/recordsaved") || kind == QLatin1String("vessaro/keyschanged")) {
        // The lines in savedLines are replaced only by a successful save; a failure changes
        // errText alone, and a successful key change stores nothing.
        if (status != 200)
            errText = ev->message;
        else if (kind == QLatin1String("vessaro/recordsaved"))
            savedLines = ev->bodyBytes();
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/newrouterimage")) {
        if (status != 200)
            errText = ev->message + tr(" (error code = ") + QString::number(status) + QLatin1Char(')');
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/sequence")) {
        if (status == 200) {
            QTextStream in(ev->bodyBytes());
            in.setEncoding(QStringConverter::Utf8);
            QString line;
            // Each line overwrites the one before, so the last line of the reply is kept.
            while (in.readLineInto(&line))
                sequenceText = line;
        } else {
            errText = ev->message + tr(" (error code = ") + QString::number(status) + QLatin1Char(')');
        }
        emit RequestProcessed(status);
        return true;
    }
    return QDialog::event(e);
}

void ReviewForm::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm m(this);
    m.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    m.setIcon(QMessageBox::Critical);
    m.setMesg(text, true);
    m.resize(m.sizeHint());
    m.exec();
}

// ---- rows and panes --------------------------------------------------------------

QString ReviewForm::firstPaneText() const
{
    // Empty without a split, so the Window cell is blank then; slotSwapImage relies on this to do
    // nothing in one-pane mode.
    return splitBox->currentIndex() == 1 ? tr("Left") : splitBox->currentIndex() == 2 ? tr("Top") : QString();
}

QString ReviewForm::secondPaneText() const
{
    return splitBox->currentIndex() == 1 ? tr("Right") : splitBox->currentIndex() == 2 ? tr("Bottom") : QString();
}

void ReviewForm::showUnavailable()
{
    if (viewMode) {
        msgLbl->setText(tr("view mode; image not available"));
        iconLbl->show();
    } else {
        msgLbl->setText(tr("image not available"));
        iconLbl->hide();
    }
}

// Chooses the pane for a row. Without a split it is always the first. In a split the first row
// chosen goes to the first pane and later ones to the second: choosing A, B, then C leaves A at
// left and C at right, with B's Window cell blanked. Choosing A again reloads it in its own pane.
void ReviewForm::placeRow(QTreeWidgetItem *row, bool image)
{
    MediaStack *pane = pane1;
    if (pane1Row && pane1Row != row && splitBox->currentIndex() != 0) {
        if (pane2Row && pane2Row != row)
            pane2Row->setText(ColWindow, QString());
        pane2Row = row;
        pane = pane2;
        row->setText(ColWindow, secondPaneText());
    } else {
        pane1Row = row;
        row->setText(ColWindow, firstPaneText());
    }
    // A row without an image still takes its pane, which is emptied so that the previous image
    // does not stay beside the wrong row.
    if (!image) {
        pane->viewMedia(QString(), nullptr);
        return;
    }
    showInPane(pane, row);
}

void ReviewForm::showInPane(MediaStack *pane, QTreeWidgetItem *row)
{
    // A user without the right to blinded fields never sees them on the
    // page image either. Every image of the review is of one plate.
    static QList<QRect> blindRects;
    // The list is static, so the address given to the pane stays valid after this call. With the
    // right to blinded fields the pane gets null and covers nothing.
    const bool mayAccess = blindedFieldRects(study, record ? int(record->getPlateNumber()) : imagePlate, blindRects);
    pane->crfView()->setAccessBlinded(mayAccess);
    pane->viewMedia(row->text(ColImage), mayAccess ? nullptr : &blindRects);
}

// Makes a row current: moves the focus mark, puts its image in a pane and sets the buttons by its
// state and then by the user's rights. With a null item only the rights are applied.
void ReviewForm::slotAboutToChange(QTreeWidgetItem *item)
{
    // Set while a fax image loads. A selection made in that time is dropped, not queued, and
    // slotUpdateMediaType opens the way again.
    if (busy)
        return;
    if (item) {
        if (QTreeWidgetItem *prev = currentRow())
            asItem(prev)->setFocusItem(false);
        // Remembers where the first pane was scrolled, so the next image opens at the same spot
        // and two images can be compared. The first selection after filling has -1 and starts at
        // 0.
        if (savedV < 0 || savedH < 0) {
            savedV = savedH = 0;
        } else {
            savedV = pane1->crfView()->verticalScrollBar()->value();
            savedH = pane1->crfView()->horizontalScrollBar()->value();
        }
        rasTree->setCurrentItem(item);
        item->setSelected(true);
        rasNode = item;
        asItem(item)->setFocusItem(true);
        msgLbl->setText(tr("Loading image..."));
        const QString name = item->text(ColImage);
        const bool fax = isFaxImage(name);
        if (fax) {
            // Set before the pane is asked, so that a report coming during the call clears it and
            // is not overwritten afterwards.
            busy = true;
            placeRow(item, true);
        } else {
            placeRow(item, false);
            showUnavailable();
        }
        const QString state = item->text(ColStatus);
        // A primary image can be deleted or have its keys fixed only when it is the sole row and a
        // fax image; with others present, another must be made primary first.
        const bool single = rasTree->topLevelItemCount() == 1 && fax;
        if (isPrimaryState(state)) {
            prmBtn->setEnabled(false);
            fixBtn->setEnabled(single);
            delBtn->setEnabled(single);
        } else {
            prmBtn->setEnabled(true);
            delBtn->setEnabled(true);
            fixBtn->setEnabled(!isDeleteState(state) && fax);
        }
        rstBtn->setEnabled(true);
        // With more than one row, a starred status rules out fixing keys, even where the state
        // alone would have allowed it.
        if (!single && starred(state))
            fixBtn->setEnabled(false);
        delBtn->setText(isDeleteState(state) ? tr("Un&Delete") : tr("&Delete"));
    }
    // The rights come after the state rules because they can only switch buttons off. With modify
    // but no delete right, Primary and Reset may stay on; without the modify right all four row
    // buttons go off.
    if (viewMode) {
        for (QPushButton *b : { okBtn, prmBtn, fixBtn, delBtn, rstBtn })
            b->setEnabled(false);
    } else {
        if (!deleteAllowed) {
            fixBtn->setEnabled(false);
            delBtn->setEnabled(false);
        }
        if (!modifyAllowed)
            for (QPushButton *b : { prmBtn, fixBtn, delBtn, rstBtn })
                b->setEnabled(false);
    }
}

void ReviewForm::setColumn0()
{
    if (pane1Row)
        pane1Row->setText(ColWindow, firstPaneText());
    // When both panes hold the same row, the first pane's text stands.
    if (pane2Row && pane2Row != pane1Row)
        pane2Row->setText(ColWindow, secondPaneText());
}

void ReviewForm::slotSplitModeChanged()
{
    const int mode = splitBox->currentIndex();
    if (mode <= 0) {
        crfF2->hide();
        if (pane2Row)
            pane2Row->setText(ColWindow, QString());
        if (pane1Row)
            pane1Row->setText(ColWindow, QString());
        // Back to one pane, the row of the first pane is selected again so that the current row is
        // the one still visible. busy is cleared first, or slotAboutToChange would ignore the
        // call.
        if (pane1Row) {
            QTreeWidgetItem *row = pane1Row;
            pane1Row = nullptr;
            busy = false;
            slotAboutToChange(row);
        }
    } else {
        crfF2->show();
        splitter->setOrientation(mode == 1 ? Qt::Horizontal : Qt::Vertical);
        if (pane1Row)
            pane1Row->setText(ColWindow, firstPaneText());
        // The second pane's row is remembered while the split is off. It gets its label back
        // unless the first pane has taken the same row meanwhile; then the second pane is emptied,
        // so one image is not shown twice.
        if (pane2Row && pane2Row != pane1Row) {
            pane2Row->setText(ColWindow, secondPaneText());
        } else if (pane2Row) {
            pane2->viewMedia(QString(), nullptr);
            pane2Row = nullptr;
        }
    }
    rasTree->viewport()->update();
}

// Exchanges the two panes. It needs a split, a row shown in one of the panes and two different
// rows; otherwise nothing happens. The labels are written before the pointers are swapped, so each
// row gets the text of the pane it moves to. The current row does not change.
void ReviewForm::slotSwapImage(QTreeWidgetItem *item)
{
    if (!item || item->text(ColWindow).isEmpty() || !pane1Row || !pane2Row || pane1Row == pane2Row)
        return;
    pane2Row->setText(ColWindow, firstPaneText());
    pane1Row->setText(ColWindow, secondPaneText());
    rasTree->viewport()->update();
    std::swap(pane1Row, pane2Row);
    showInPane(pane1, pane1Row);
    showInPane(pane2, pane2Row);
}

// Runs when either pane reports its image, and puts the first pane back at the remembered
// position; the second follows through the scroll bar connections.
void ReviewForm::slotSetCrfPosition(bool available)
{
    pane1->crfView()->verticalScrollBar()->setValue(std::max(savedV, 0));
    pane1->crfView()->horizontalScrollBar()->setValue(std::max(savedH, 0));
    if (available) {
        if (viewMode) {
            msgLbl->setText(tr("view mode"));
            iconLbl->show();
        } else {
            msgLbl->clear();
            iconLbl->hide();
        }
    } else {
        showUnavailable();
    }
}

void ReviewForm::slotUpdateMediaType(const QString &name, const QString &kind)
{
    if (!isVisible())
        return;
    // Cleared before the kind is looked at, so that an image that cannot be shown does not block
    // further selections.
    busy = false;
    if (kind.isEmpty()) {
        showUnavailable();
        return;
    }
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i)
        if (rasTree->topLevelItem(i)->text(ColImage) == name) {
            rasTree->topLevelItem(i)->setText(ColType, kind);
            break;
        }
    rasTree->viewport()->update();
}

void ReviewForm::requestKinds()
{
    // The study knows a document's kind once the server has sent it: every
    // image whose kind it does not know yet is asked for now, so the Type
    // column fills without each row having to be shown first.
    if (!study)
        return;
    for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
        const QString name = rasTree->topLevelItem(i)->text(ColImage);
        // The answer comes later through slotImageAvailable, so nothing is waited for here.
        if (isFaxImage(name) && study->getMediaType(name).isEmpty())
            study->getImageData(name);
    }
}

void ReviewForm::slotImageAvailable(const QString &name)
{
    const QString kind = study ? study->getMediaType(name) : QString();
    if (!kind.isEmpty()) {
        for (int i = 0; i < rasTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = rasTree->topLevelItem(i);
            if (row->text(ColImage) == name)
                row->setText(ColType, kind);
        }
    }
    if (QTreeWidgetItem *row = currentRow())
        if (row->text(ColImage) == name)
            emit RequestProcessed(0);
}

void ReviewForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Pane reports are ignored while the dialog is hidden, so the row selected before it opened is
    // loaded again now that they count.
    if (QTreeWidgetItem *row = currentRow())
        showInPane(pane1, row);
}

void ReviewForm::wheelEvent(QWheelEvent *e)
{
    QDialog::wheelEvent(e);
    // The base class leaves the wheel event unhandled; accepting it stops it here.
    e->accept();
}

// Taking a row out of the tree passes ownership to this code, hence the delete; going backwards
// keeps the remaining indexes valid. The pointers to rows are reset afterwards because they would
// name deleted ones. The record is only let go, not deleted.
void ReviewForm::clearTable()
{
    pane1->viewMedia(QString(), nullptr);
    pane2->viewMedia(QString(), nullptr);
    for (int i = rasTree->topLevelItemCount() - 1; i >= 0; --i)
        delete rasTree->takeTopLevelItem(i);
    rasNode = nullptr;
    record = nullptr;
    pane1Row = pane2Row = nullptr;
    busy = false;
}

// Does not call the base handler, so closing by the window frame does not pass through reject();
// the split mode and the table are dealt with here as in slotCancel.
void ReviewForm::closeEvent(QCloseEvent *e)
{
    setReviewSplitMode(splitBox->currentIndex());
    clearTable();
    e->accept();
}

int ReviewForm::exec()
{
    int answer = 0;
    // A queued answer becomes the dialog's result without the window being opened; only its title
    // is noted.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReviewForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ReviewForm"), windowTitle(), QString());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ReviewForm::slotCancel()
{
    setReviewSplitMode(splitBox->currentIndex());
    // Also sets the record to null, so currentRecord() gives nothing once the dialog is cancelled.
    clearTable();
    reject();
}
