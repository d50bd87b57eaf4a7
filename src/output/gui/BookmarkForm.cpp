/*
 * Runs the dialog that gathers the settings for bookmarked PDFs in one of three modes: a listing,
 * patient packages, or a plain single PDF. Changes to the fields that matter lead to
 * slotEnableCreate, which checks them and decides whether the Create button works. slotCreate then
 * makes the last checks and emits a signal, and the getters hand out the values. Settings travel
 * to and from a text file as keys and values through slotSaveLocal and applySetting. The
 * confirmOverwrite flag, shared by the setters, the file chooser and slotCreate, tells whether an
 * existing file still needs a question.
 */
#include "output/gui/BookmarkForm.h"

#include "app/core/AppInfo.h"
#include "model/RangeList.h"
#include "output/PdfConfigFile.h"
#include "output/gui/PrintScope.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QScreen>

namespace {

QString configFilter()
{
    return QCoreApplication::translate("BookmarkForm", "Text File (*.txt)") + QLatin1Char('\n')
        + QCoreApplication::translate("BookmarkForm", "All Files (*)");
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Characters a package file name may not hold; the folder allows the two
// slashes.
const QString prefixIllegal = QStringLiteral("&<>\"*?%|#/\\");
const QString folderIllegal = QStringLiteral("&<>\"*?%|#");

bool holdsAny(const QString &text, const QString &chars)
{
    for (const QChar c : chars)
        if (text.contains(c))
            return true;
    return false;
}

} // namespace

// At most one of the two mode flags should be set: the constructor tests listMode first, while
// slotEnableCreate tests packageMode first. The connections come after the early changes to the
// boxes, so those run none of the slots, and slotReset follows the connections to bring the fields
// and the Create button into a matching state.
BookmarkForm::BookmarkForm(QWidget *parent, bool listMode, bool packageMode)
    : QDialog(parent)
    , listMode(listMode)
    , packageMode(packageMode)
{
    setupUi(this);
    // Closing this dialog as the last open window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(AppInfo::clientName() + tr(" - Create Bookmarked PDF"));
    QPalette red = msgLbl->palette();
    // The colour is set for each group, or the message would lose its red when the window is
    // inactive or the label disabled.
    for (const QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(g, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    // Messages are read as rich text, which is why file names and error texts go through
    // toHtmlEscaped before they reach showMessage.
    msgLbl->setTextFormat(Qt::RichText);
    rptTaskCk->setEnabled(false);

    siteBox->addItem(tr("Patients"));
    siteBox->addItem(tr("By Sites"));
    siteBox->setCurrentIndex(0);
    // The visit and plate labels get at least the width of bfLbl, so that the fields beside them
    // start at the same place.
    const int labelWidth = bfLbl->sizeHint().width();
    vlLbl->setMinimumWidth(labelWidth);
    plLbl->setMinimumWidth(labelWidth);

    if (listMode) {
        for (QWidget *w : std::initializer_list<QWidget *> {
                 closeCk, pidBox, bmFm, auditCk, prefixLbl, prefixVal, prefixSpacer, pageBox })
            w->hide();
    } else if (packageMode) {
        // Package mode starts on patients, where there is no site to look up; slotToggleSite shows
        // the button again when sites are chosen.
        siteBtn->hide();
        psFm->hide();
        rptPageBox->hide();
        siteBox->setFocus();
        fileName->setToolTip(QString());
        outputBox->setTitle(tr("Configuration Options"));
        pdfBox->setTitle(tr("PDF File Options"));
        outLbl->setText(tr("Output Folder"));
        setWindowTitle(AppInfo::clientName() + tr(" - Create Patient Packages"));
        createBtn->setText(tr("Start"));
    } else {
        for (QWidget *w : std::initializer_list<QWidget *> {
                 pvFm, closeCk, pidBox, bmFm, auditCk, prefixLbl, prefixVal, prefixSpacer, rptPageBox })
            w->hide();
    }
    // Tall enough for the groups the mode shows, so that nothing scrolls
    // on a screen that has the room.
    ensurePolished();
    // The layout has to run before its size hint is read, since the groups hidden above change the
    // height. The sum adds what stands below the scrolled part, with the close box counted only in
    // package mode.
    scrollContents->layout()->activate();
    const int below = msgLbl->height() + line->sizeHint().height() + createBtn->sizeHint().height()
        + (packageMode ? closeCk->sizeHint().height() : 0);
    const int height = scrollContents->sizeHint().height() + below + 8 + 6 + 4 * 2 + 8;
    resize(std::max(sizeHint().width(), scrollContents->sizeHint().width() + 24), std::max(height, minimumHeight()));

    connect(createBtn, &QPushButton::clicked, this, &BookmarkForm::slotCreate);
    connect(cancelBtn, &QPushButton::clicked, this, &BookmarkForm::slotCancel);
    connect(resetBtn, &QPushButton::clicked, this, &BookmarkForm::slotReset);
    connect(saveBtn, &QPushButton::clicked, this, &BookmarkForm::slotSaveLocal);
    connect(loadBtn, &QPushButton::clicked, this, &BookmarkForm::slotReadLocal);
    connect(fmBtn, &QToolButton::clicked, this, &BookmarkForm::slotLookupFileMap);
    connect(vmBtn, &QToolButton::clicked, this, &BookmarkForm::slotLookupVisitMap);
    connect(pmBtn, &QToolButton::clicked, this, &BookmarkForm::slotLookupPageMap);
    connect(smBtn, &QToolButton::clicked, this, &BookmarkForm::slotLookupSortMap);
    connect(fileBtn, &QToolButton::clicked, this, &BookmarkForm::slotLookupOutFile);
    connect(fileName, &QLineEdit::textChanged, this, &BookmarkForm::slotOutFileChanged);
    if (listMode) {
        connect(rptTaskCk, &QCheckBox::toggled, this, &BookmarkForm::slotEnableCreate);
    } else {
        for (QRadioButton *b : { plateChk, visitChk, allChk, openVisitChk, taskChk })
            connect(b, &QRadioButton::toggled, this, &BookmarkForm::slotEnableCreate);
        if (packageMode) {
            connect(siteBox, &QComboBox::currentIndexChanged, this, &BookmarkForm::slotToggleSite);
            connect(siteBtn, &QToolButton::clicked, this, &BookmarkForm::slotSiteLookup);
            connect(vlBtn, &QToolButton::clicked, this, &BookmarkForm::slotVisitLookup);
            connect(plBtn, &QToolButton::clicked, this, &BookmarkForm::slotPlateLookup);
            connect(auditCk, &QCheckBox::toggled, this, &BookmarkForm::slotEnableCreate);
            for (QLineEdit *e : { pidVal, vlVal, plVal, prefixVal })
                connect(e, &QLineEdit::textChanged, this, &BookmarkForm::slotEnableCreate);
        }
    }
    connect(sortCk, &QCheckBox::toggled, this, &BookmarkForm::slotEnableSortMap);
    for (QCheckBox *c : { faxCk, rawCk, lostCk })
        connect(c, &QCheckBox::toggled, this, &BookmarkForm::slotEnableCreate);
    connect(imgCk, &QCheckBox::toggled, this, &BookmarkForm::slotEnableImage);

    // The menu has to exist before the event filters are installed, because eventFilter uses it
    // without a null check on the first focus change.
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(fmName);
    for (QLineEdit *e : textFields()) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, &BookmarkForm::slotCustomContextMenuRequested);
        e->installEventFilter(this);
    }

    installEventFilter(this);
    createBtn->setEnabled(false);
    smName->setEnabled(false);
    smBtn->setEnabled(false);
    slotReset();

    // In the web client the output name is given by setPdfFileName and cannot be edited here, so
    // the field is locked and its chooser hidden. This comes after the mode branches so that its
    // title and button text win over theirs.
    if (isWebClient()) {
        setWindowTitle(AppInfo::clientName() + tr(" - Email"));
        createBtn->setText(tr("&Send"));
        fileName->setEnabled(false);
        fileBtn->hide();
    }
}

// The fields that share the one edit menu. A line edit left out of this list gets neither the
// custom context menu nor the focus tracking that points the menu at it.
QList<QLineEdit *> BookmarkForm::textFields() const
{
    return { fmName, vmName, pmName, smName, titleName, headerName, footerName, blindName, fileName, passwdVal, pidVal,
        vlVal, plVal, prefixVal, bmLbl };
}

// --- setters ---

LookForm *BookmarkForm::makeLookup(const QStringList &list, const QString &topic)
{
    auto *look = new LookForm(this, true);
    look->addValueList(list, true);
    look->setWindowTitle(AppInfo::clientName() + topic);
    return look;
}

void BookmarkForm::setSiteList(const QStringList &list)
{
    // Only the first list that is not empty counts; later calls change nothing, which also keeps
    // the signal from being connected twice. Without a list the lookup stays null and runLookup
    // does nothing. The visit and plate setters follow the same rule.
    if (siteLook || list.isEmpty())
        return;
    siteList = list;
    siteLook = makeLookup(list, tr(" - Sites..."));
    connect(siteLook, &LookForm::ValueSelected, this, &BookmarkForm::slotSiteSelected);
}

void BookmarkForm::setVisitList(const QStringList &list)
{
    if (visitLook || list.isEmpty())
        return;
    visitLook = makeLookup(list, tr(" - Visits..."));
    connect(visitLook, &LookForm::ValueSelected, this, &BookmarkForm::slotVisitSelected);
}

void BookmarkForm::setPlateList(const QStringList &list)
{
    if (plateLook || list.isEmpty())
        return;
    plateLook = makeLookup(list, tr(" - Plates..."));
    connect(plateLook, &LookForm::ValueSelected, this, &BookmarkForm::slotPlateSelected);
}

// The web client shows only the last part of the path and keeps the whole of it in webOutFile,
// which getOutFile returns: for "/tmp/a/report.pdf" the field reads "report.pdf".
void BookmarkForm::setPdfFileName(const QString &name)
{
    if (isWebClient()) {
        webOutFile = name;
        fileName->setText(QFileInfo(name).fileName());
    } else {
        fileName->setText(name);
    }
}

// In list mode this reads whether rptTaskCk is enabled, so setEnableOpt has to be called first. In
// the other order colorCk would stay disabled, as neither setEnableOpt nor slotEnableCreate
// enables it.
void BookmarkForm::setPdfPerm(bool data, bool imageRight, bool historyRight)
{
    if (!data || (listMode && !rptTaskCk->isEnabled())) {
        for (QCheckBox *c : { faxCk, rawCk, lostCk, colorCk }) {
            c->setChecked(false);
            c->setEnabled(false);
        }
    } else {
        for (QCheckBox *c : { faxCk, rawCk, lostCk, colorCk })
            c->setEnabled(true);
    }
    if (imageRight) {
        imgCk->setEnabled(true);
        // The listing has its images ticked whenever the right is granted, so a repeated call also
        // ticks a box the user had cleared.
        if (listMode)
            imgCk->setChecked(true);
    } else {
        imgCk->setChecked(false);
        imgCk->setEnabled(false);
    }
    auditCk->setEnabled(historyRight);
    if (!historyRight)
        auditCk->setChecked(false);
    bmFm->setEnabled(historyRight);
    // Stored before slotEnableCreate runs, since that slot uses it in list mode to decide whether
    // the data boxes may be open. The toggles above may already have run the slot with the old
    // value; the call below settles the state.
    dataRight = data;
    slotEnableCreate();
    // A file picked in the save dialog before this call is asked about again when Create is
    // pressed.
    confirmOverwrite = true;
}

void BookmarkForm::setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool taskSet)
{
    // List mode uses taskSet alone and clears the data choices. The other modes only enable or
    // disable the scope buttons and leave the checked one as it is; if that one is now disabled,
    // slotEnableCreate keeps Create off until another is picked.
    if (listMode) {
        rptTaskCk->setEnabled(taskSet);
        for (QCheckBox *c : { rptTaskCk, faxCk, rawCk, lostCk })
            c->setChecked(false);
    } else {
        plateChk->setEnabled(page);
        visitChk->setEnabled(assessment);
        openVisitChk->setEnabled(openAssessments);
        allChk->setEnabled(patient);
        taskChk->setEnabled(taskSet);
    }
    slotEnableCreate();
    confirmOverwrite = true;
}

// --- getters ---

bool BookmarkForm::isAutoClose() const
{
    return closeCk->isChecked();
}

bool BookmarkForm::isDoAudit() const
{
    return auditCk->isChecked();
}

// Lost alone gives "0", raw or fax without lost gives "1,2,3". Both together and none at all give
// an empty text, so a caller that must tell these two apart has to ask isLostData, isRawData and
// isFaxData as well.
QString BookmarkForm::getStatus() const
{
    const bool kinds = rawCk->isChecked() || faxCk->isChecked();
    if (lostCk->isChecked())
        return kinds ? QString() : QStringLiteral("0");
    return kinds ? QStringLiteral("1,2,3") : QString();
}

bool BookmarkForm::isQcReportAll() const
{
    return listMode && rptAllCk->isChecked();
}

bool BookmarkForm::isQcReportTask() const
{
    return listMode && rptTaskCk->isChecked();
}

bool BookmarkForm::isColorPdf() const
{
    return colorCk->isChecked();
}

bool BookmarkForm::isFaxData() const
{
    return faxCk->isChecked();
}

bool BookmarkForm::isLostData() const
{
    return lostCk->isChecked();
}

bool BookmarkForm::isRawData() const
{
    return rawCk->isChecked();
}

// The radio button keeps its state while imgCk is off, so it counts only together with that box.
// When this and isAllImages are both false, no images are wanted.
bool BookmarkForm::isPrmImages() const
{
    return imgCk->isChecked() && imagePrimCk->isChecked();
}

bool BookmarkForm::isAllImages() const
{
    return imgCk->isChecked() && imageAllCk->isChecked();
}

// The same 0 and 1 are saved under the Nesting key, and applySetting turns them back into the two
// buttons.
int BookmarkForm::getNesting() const
{
    return v_p_ck->isChecked() ? 0 : 1;
}

// This number is saved as PlateOpt and later used by applySetting as an index into its array of
// buttons, so the numbering in both places has to agree.
int BookmarkForm::getPlateOpt() const
{
    return printScope(openVisitChk, visitChk, allChk, taskChk);
}

QString BookmarkForm::getHistoryLabel() const
{
    return bmLbl->text().trimmed();
}

QString BookmarkForm::getVisits() const
{
    return vlVal->text().trimmed();
}

QString BookmarkForm::getPlates() const
{
    return plVal->text().trimmed();
}

QString BookmarkForm::getPrefix() const
{
    return prefixVal->text().trimmed();
}

QString BookmarkForm::getPassword() const
{
    return passwdVal->text().trimmed();
}

QString BookmarkForm::getBlinds() const
{
    return blindName->text().trimmed();
}

QString BookmarkForm::getFooter() const
{
    return footerName->text().trimmed();
}

QString BookmarkForm::getHeader() const
{
    return headerName->text().trimmed();
}

QString BookmarkForm::getTitle() const
{
    return titleName->text().trimmed();
}

// The name is returned even while sorting is off. The caller has to look at enabled before using
// it; slotSaveLocal stores both, so that an unused name survives in the file.
QString BookmarkForm::getSortMap(bool &enabled) const
{
    enabled = sortCk->isChecked();
    return ChosenName::of(smName);
}

QString BookmarkForm::getPageMap() const
{
    return ChosenName::of(pmName);
}

QString BookmarkForm::getVisitMap() const
{
    return ChosenName::of(vmName);
}

QString BookmarkForm::getFileMap() const
{
    return ChosenName::of(fmName);
}

// An empty result means either all patients, typed as "*" or left blank, or that sites are
// selected instead. getSites mirrors this, so at most one of the two returns any text, and a
// caller needs both to know the selection.
QString BookmarkForm::getPatients() const
{
    if (siteBox->currentIndex() != 0)
        return QString();
    const QString t = pidVal->text().trimmed();
    return t == QLatin1String("*") ? QString() : t;
}

QString BookmarkForm::getSites() const
{
    if (siteBox->currentIndex() != 1)
        return QString();
    const QString t = pidVal->text().trimmed();
    return t == QLatin1String("*") ? QString() : t;
}

QString BookmarkForm::getFolder() const
{
    const QString t = ChosenName::of(fileName);
    // A relative name is taken from the current directory and its dots are resolved: with
    // "/home/u" as current, "out/../pkg" becomes "/home/u/pkg". An empty field stays empty, or it
    // would turn into the current directory itself.
    return t.isEmpty() ? t : QDir::cleanPath(QDir::current().absoluteFilePath(t));
}

QString BookmarkForm::getOutFile() const
{
    // The field holds just the bare file name here, so the whole path has to come from webOutFile.
    if (isWebClient() && !webOutFile.isEmpty())
        return webOutFile;
    return ChosenName::of(fileName);
}

// --- checks ---

void BookmarkForm::showMessage(const QString &text)
{
    msgLbl->setText(text);
}

bool BookmarkForm::verifyPrefix()
{
    const QString prefix = getPrefix();
    // An empty prefix is allowed. On success the message is cleared, so this must not run after
    // another check has failed, or it would wipe out that error.
    if (!prefix.isEmpty() && holdsAny(prefix, prefixIllegal)) {
        showMessage(tr("Error: file prefix contains illegal characters"));
        return false;
    }
    msgLbl->clear();
    return true;
}

bool BookmarkForm::verifyFolder()
{
    const QString folder = getFolder();
    if (!folder.isEmpty()) {
        // The test sees the absolute path from getFolder, so an illegal character in the current
        // directory also refuses a relative folder that is fine by itself.
        if (holdsAny(folder, folderIllegal)) {
            showMessage(tr("Error: output folder contains illegal characters"));
            return false;
        }
        QString error;
        if (!isFileWritable(folder, error, false)) {
            showMessage(tr("Error: %1").arg(error.toHtmlEscaped()));
            return false;
        }
    }
    msgLbl->clear();
    return true;
}

bool BookmarkForm::verifyPatients()
{
    unsigned int pos = 0;
    if (siteBox->currentIndex() == 0) {
        // An empty text, which is also what "*" comes back as, stands for all patients and needs
        // no parsing.
        const QString ids = getPatients();
        Q_UINT64RangeList list;
        if (!ids.isEmpty() && !list.updateList(ids, pos)) {
            showMessage(tr("Error: invalid patient specified"));
            pidVal->setFocus();
            return false;
        }
    } else {
        const QString sites = getSites();
        if (!sites.isEmpty()) {
            Q_UINT64RangeList list;
            if (!list.updateList(sites, pos)) {
                showMessage(tr("Error: invalid site specified"));
                pidVal->setFocus();
                return false;
            }
            // The range check asks whether the typed list meets a list that starts just above the
            // highest site: "21460" passes, while "21000~22000" overlaps from 21461 on and is
            // refused.
            Q_UINT64RangeList beyond;
            beyond.updateList(QStringLiteral("%1~%2").arg(21461).arg(281474976710655ull), pos);
            if (list.isIntersecting(&beyond)) {
                showMessage(tr("Error: site is out of range; valid range is %1").arg(QStringLiteral("0~21460")));
                pidVal->setFocus();
                return false;
            }
        }
    }
    msgLbl->clear();
    return true;
}

// An empty text passes. Unlike the prefix, folder and patient checks, this one and verifyVisits
// leave the message alone on success; in slotEnableCreate the later checks clear it.
bool BookmarkForm::verifyPlates()
{
    const QString plates = getPlates();
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!plates.isEmpty() && !list.updateList(plates, pos)) {
        showMessage(tr("Error: invalid plate specified"));
        plVal->setFocus();
        return false;
    }
    return true;
}

bool BookmarkForm::verifyVisits()
{
    const QString visits = getVisits();
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!visits.isEmpty() && !list.updateList(visits, pos)) {
        showMessage(tr("Error: invalid visit specified"));
        vlVal->setFocus();
        return false;
    }
    return true;
}

// --- enabling ---

void BookmarkForm::slotEnableCreate()
{
    // Switched off first, so that the early return below leaves the button disabled when a check
    // fails.
    createBtn->setEnabled(false);
    bool ok = false;
    if (packageMode) {
        // The chain stops at the first failure, so the message of that check stays on show and no
        // later check can clear it.
        if (!verifyVisits() || !verifyPlates() || !verifyPatients() || !verifyPrefix() || !verifyFolder())
            return;
        ok = !getOutFile().isEmpty()
            && (imgCk->isChecked() || faxCk->isChecked() || rawCk->isChecked() || lostCk->isChecked());
    } else if (listMode) {
        // The data boxes are open only while the task box is usable and ticked and the user has
        // the data right. Clearing a ticked box sends toggled and enters this slot again; that
        // ends by itself, because a box already clear sends nothing.
        const bool kindsOpen = rptTaskCk->isEnabled() && rptTaskCk->isChecked() && dataRight;
        for (QCheckBox *c : { rawCk, faxCk, lostCk }) {
            if (!kindsOpen)
                c->setChecked(false);
            c->setEnabled(kindsOpen);
        }
        const bool kinds = rawCk->isChecked() || faxCk->isChecked() || lostCk->isChecked();
        // Images alone are enough for a listing, while data needs the task box and at least one
        // kind.
        ok = !getOutFile().isEmpty() && (imgCk->isChecked() || (rptTaskCk->isChecked() && kinds));
    } else {
        bool chosen = false;
        // A button can stay checked after setEnableOpt has disabled it, so being checked is not
        // enough to count as a choice.
        for (const QRadioButton *b : { plateChk, visitChk, allChk, openVisitChk, taskChk })
            chosen = chosen || (b->isEnabled() && b->isChecked());
        ok = !getOutFile().isEmpty()
            && (lostCk->isChecked() || faxCk->isChecked() || rawCk->isChecked() || imgCk->isChecked()) && chosen;
    }
    createBtn->setEnabled(ok);
}

void BookmarkForm::slotEnableImage()
{
    imgFm->setEnabled(imgCk->isChecked());
    slotEnableCreate();
}

// Switching sorting off only locks the name field; its text stays and is there again when sorting
// comes back on.
void BookmarkForm::slotEnableSortMap()
{
    const bool on = sortCk->isChecked();
    smName->setEnabled(on);
    smBtn->setEnabled(on);
    if (on)
        smName->setFocus();
}

void BookmarkForm::slotToggleSite()
{
    // Patient numbers must not be taken for site numbers, so a change of selection empties the
    // field. When settings are loaded, the selection therefore has to be applied before the list
    // of numbers.
    pidVal->clear();
    const bool bySites = siteBox->currentIndex() == 1;
    siteBtn->setVisible(bySites);
    pidSelLbl->setText(bySites ? tr("Create one bookmarked PDF for each patient in the following sites:")
                               : tr("Create one bookmarked PDF for each of the following patients:"));
    pidVal->setPlaceholderText(bySites ? tr("patients in all sites") : tr("all patients"));
}

// A changed name may point at another existing file, so an answer given in the save dialog no
// longer holds.
void BookmarkForm::slotOutFileChanged()
{
    confirmOverwrite = true;
    msgLbl->clear();
    slotEnableCreate();
}

// --- lookups and file choosers ---

void BookmarkForm::runLookup(LookForm *look, QLineEdit *beside)
{
    // Null when the setter for this list was never given any values.
    if (!look)
        return;
    // Opens the list at the right edge of the field. A chosen value does not come back from exec
    // but through the ValueSelected signal, handled by the slots below.
    look->move(beside->mapToGlobal(QPoint(beside->width(), 0)));
    look->exec();
    activateWindow();
}

void BookmarkForm::slotSiteLookup()
{
    runLookup(siteLook, pidVal);
}

void BookmarkForm::slotVisitLookup()
{
    runLookup(visitLook, vlVal);
}

void BookmarkForm::slotPlateLookup()
{
    runLookup(plateLook, plVal);
}

void BookmarkForm::slotSiteSelected(const QString &value)
{
    // An empty value leaves the field as it was; the visit and plate slots do the same.
    if (!value.isEmpty())
        pidVal->setText(value);
}

void BookmarkForm::slotVisitSelected(const QString &value)
{
    if (!value.isEmpty())
        vlVal->setText(value);
}

void BookmarkForm::slotPlateSelected(const QString &value)
{
    if (!value.isEmpty())
        plVal->setText(value);
}

QString BookmarkForm::getOpenFile(const QString &caption, const QString &filter)
{
    const QString name = getOpenFileName(this, caption, QString(), filter);
    // The chooser may leave another window in front, so the dialog is made active again, even when
    // nothing was chosen.
    activateWindow();
    return name;
}

QString BookmarkForm::getSaveFile(const QString &caption, const QString &filter)
{
    const QString name = getSaveFileName(this, caption, QString(), filter);
    activateWindow();
    return name;
}

void BookmarkForm::slotLookupOutFile()
{
    QString name;
    if (packageMode) {
        name = getExistingFolder(this, AppInfo::clientName() + tr(" - Select Output Folder"), QString());
        activateWindow();
    } else {
        name = getSaveFile(AppInfo::clientName() + tr(" - Save Bookmarked PDF"), tr("PDF File (*.pdf)"));
    }
    // Changing the field's text runs slotOutFileChanged, which sets confirmOverwrite to true. The
    // flag can therefore be lowered only after putChosen, and a cancelled or refused choice leaves
    // it as it is.
    if (name.isEmpty() || !putChosen(fileName, name))
        return;
    // The save dialog has asked before replacing the file.
    confirmOverwrite = false;
}

// Puts a chosen name into a field. When ChosenName refuses it, the reason is shown, the field gets
// the focus and the result is false, so that callers can skip what depends on the new name.
bool BookmarkForm::putChosen(QLineEdit *field, const QString &name)
{
    QString refusal;
    if (ChosenName::put(field, name, &refusal))
        return true;
    showMessage(tr("Error: %1").arg(refusal.toHtmlEscaped()));
    field->setFocus();
    return false;
}

void BookmarkForm::slotLookupFileMap()
{
    const QString name = getOpenFile(AppInfo::clientName() + tr(" - Select File Map"), QString());
    if (!name.isEmpty())
        putChosen(fmName, name);
}

void BookmarkForm::slotLookupVisitMap()
{
    const QString name = getOpenFile(AppInfo::clientName() + tr(" - Select Visit Map"), QString());
    if (!name.isEmpty())
        putChosen(vmName, name);
}

void BookmarkForm::slotLookupPageMap()
{
    const QString name = getOpenFile(AppInfo::clientName() + tr(" - Select Page Map"), QString());
    if (!name.isEmpty())
        putChosen(pmName, name);
}

void BookmarkForm::slotLookupSortMap()
{
    const QString name = getOpenFile(AppInfo::clientName() + tr(" - Select Sort Map"), QString());
    if (!name.isEmpty())
        putChosen(smName, name);
}

// --- create, reset, cancel ---

void BookmarkForm::slotCreate()
{
    const QString password = getPassword();
    // Only the characters from 32 to 126 pass, so a tab inside the text (9) or an accented letter
    // such as é (233) is refused. An empty password runs through the loop untouched and is
    // accepted.
    for (const QChar c : password) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            showMessage(tr("Error: invalid password."));
            passwdVal->setFocus();
            return;
        }
    }
    // In this mode the output field names a folder, which verifyFolder has checked before Create
    // could be enabled, so the question about replacing a file does not apply.
    if (packageMode) {
        msgLbl->clear();
        emit CreatePatientPackage();
        return;
    }
    // Skipped when the name has just come from the save dialog; a name typed, loaded or set by a
    // caller is tested for writing and asked about here.
    if (confirmOverwrite) {
        const QString out = getOutFile();
        QString error;
        if (!isFileWritable(out, error, true)) {
            showMessage(tr("Error: %1").arg(error.toHtmlEscaped()));
            fileName->setFocus();
            // Create stays off until a change in the form runs slotEnableCreate again.
            createBtn->setEnabled(false);
            return;
        }
        if (QFileInfo::exists(out)) {
            AskForm ask(this);
            ask.setMesg(windowTitle(), tr("'%1' already exists.").arg(out.toHtmlEscaped()),
                tr("Do you want to replace it?"), true);
            ask.setButtonLabel(tr("&Yes"), tr("&No"));
            ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
            // Any answer but 1 leaves the dialog open with confirmOverwrite still set, so the next
            // press of Create asks again.
            if (ask.exec() != 1)
                return;
        }
    }
    msgLbl->clear();
    // The dialog does not close itself here; whoever receives the signal reads the values through
    // the getters.
    emit CreateBookmark();
}

// Returns the settings to their starting state, from the button, at the end of construction and
// before a file is loaded. The scope buttons, plateChk and its neighbours, keep the choice they
// have.
void BookmarkForm::slotReset()
{
    siteBox->setCurrentIndex(0);
    for (QLineEdit *e : { pidVal, plVal, vlVal, bmLbl, prefixVal, fmName, vmName, pmName, smName, titleName, headerName,
             footerName, blindName, passwdVal })
        e->clear();
    // The web client's name was given by the caller and the user has no way to enter it again.
    if (!isWebClient())
        fileName->clear();
    for (QCheckBox *c : { auditCk, sortCk, rawCk, faxCk, lostCk, rptTaskCk, colorCk })
        c->setChecked(false);
    v_p_ck->setChecked(true);
    imagePrimCk->setChecked(true);
    rptPageCk->setChecked(true);
    // The listing's PDF starts from its images, unless the user may not
    // have them.
    imgCk->setChecked(listMode && imgCk->isEnabled());
    // Set directly, because imgCk sends no toggled signal when its state did not change, and
    // slotEnableImage would then not run. The call to slotEnableCreate below is there for the same
    // reason.
    imgFm->setEnabled(imgCk->isChecked());
    msgLbl->clear();
    slotEnableCreate();
}

void BookmarkForm::slotCancel()
{
    reject();
}

int BookmarkForm::exec()
{
    int answer = 0;
    // When an answer is waiting in ModalSeam the dialog is never shown: 1 acts as a press of
    // Create, any other answer does nothing. The value returned is the dialog's own result, not
    // the waiting answer.
    if (ModalSeam::takeNextAnswer(QStringLiteral("BookmarkForm"), &answer)) {
        if (answer == 1 && createBtn->isEnabled())
            slotCreate();
        // Noted after slotCreate, so that an error message it has put up is part of the record.
        ModalSeam::noteShown(QStringLiteral("BookmarkForm"), windowTitle(), msgLbl->text());
        return result();
    }
    return QDialog::exec();
}

// --- edit menu ---

void BookmarkForm::slotCustomContextMenuRequested(const QPoint &)
{
    // The menu opens at the mouse, as the position handed in is relative to the clicked field. It
    // works on the field attached last, which eventFilter keeps in step with the focus.
    editMenu->menu()->exec(QCursor::pos());
}

bool BookmarkForm::eventFilter(QObject *watched, QEvent *event)
{
    // The groups' heights are known once the layouts have run: the first
    // showing makes the dialog tall enough that nothing scrolls, as far as
    // the screen allows.
    if (watched == this && event->type() == QEvent::Show && !sizedToContent) {
        // Marked at once, so that only the first showing adjusts the height and a size the user
        // picks later is kept.
        sizedToContent = true;
        const int extra = scrollContents->sizeHint().height() - scrollArea->viewport()->height();
        if (extra > 0) {
            // The dialog grows by what would have to scroll, up to 40 below the free screen
            // height, and never shrinks. At height 600 with 300 missing and 800 free, it becomes
            // min(900, 760) = 760; with 620 free, the limit of 580 is below the present height and
            // 600 stays.
            int h = height() + extra;
            if (const QScreen *s = screen())
                h = std::min(h, s->availableGeometry().height() - 40);
            resize(width(), std::max(h, height()));
        }
    }
    // The filter sits on the text fields and on the dialog itself; the cast lets only the fields
    // through. The event is then passed on, so focus handling goes its usual way.
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(edit);
    return QDialog::eventFilter(watched, event);
}

// --- the configuration file ---

void BookmarkForm::slotSaveLocal()
{
    const QString name = getSaveFile(AppInfo::clientName() + tr(" - Save Settings"), configFilter());
    msgLbl->clear();
    if (name.isEmpty())
        return;
    OutputFile file(name);
    if (!file.open()) {
        showMessage(tr("Error: unable to open '%1'").arg(name.toHtmlEscaped()) + QStringLiteral(": ")
            + file.errorString().toHtmlEscaped());
        activateWindow();
        return;
    }
    bool sortOn = false;
    const QString sortMap = getSortMap(sortOn);
    QList<PdfConfigEntry> lines = {
        { QStringLiteral("FileMap"), getFileMap() },
        { QStringLiteral("VisitMap"), getVisitMap() },
        { QStringLiteral("PageMap"), getPageMap() },
        { QStringLiteral("SortMap"), sortMap },
        { QStringLiteral("UseSort"), flag(sortOn) },
        { QStringLiteral("Title"), getTitle() },
        { QStringLiteral("Header"), getHeader() },
        { QStringLiteral("Footer"), getFooter() },
        { QStringLiteral("Blinds"), getBlinds() },
        { QStringLiteral("Nesting"), QString::number(getNesting()) },
        { QStringLiteral("AllImage"), flag(isAllImages()) },
        { QStringLiteral("PrimImage"), flag(isPrmImages()) },
        { QStringLiteral("FaxData"), flag(isFaxData()) },
        { QStringLiteral("RawData"), flag(isRawData()) },
        { QStringLiteral("LostData"), flag(isLostData()) },
    };
    // The one field holds a folder in package mode and a file otherwise. The path of the other
    // kind, kept by applySetting from the last file loaded, is written back, so that saving in one
    // mode does not lose the path used by the other.
    if (packageMode) {
        lines.append({ QStringLiteral("Folder"), getFolder() });
        lines.append({ QStringLiteral("OutFile"), keptPath });
    } else {
        lines.append({ QStringLiteral("OutFile"), getOutFile() });
        lines.append({ QStringLiteral("Folder"), keptPath });
    }
    // Select is written before IdList on purpose: reading Select can change the selection, which
    // empties the number field through slotToggleSite, and numbers read earlier would be lost.
    lines += QList<PdfConfigEntry> {
        { QStringLiteral("PlateOpt"), QString::number(getPlateOpt()) },
        { QStringLiteral("QcReportAll"), flag(isQcReportAll()) },
        { QStringLiteral("QcReportTask"), flag(isQcReportTask()) },
        { QStringLiteral("Prefix"), getPrefix() },
        { QStringLiteral("History"), flag(auditCk->isChecked()) },
        { QStringLiteral("HistLabel"), getHistoryLabel() },
        { QStringLiteral("Color"), flag(isColorPdf()) },
        { QStringLiteral("Select"), QString::number(siteBox->currentIndex()) },
        { QStringLiteral("IdList"), siteBox->currentIndex() == 1 ? getSites() : getPatients() },
        { QStringLiteral("PkgPlate"), getPlates() },
        { QStringLiteral("PkgVisit"), getVisits() },
    };
    // The password never goes into the file.
    if (!file.write(formatPdfConfig(lines)) || !file.commit())
        showMessage(tr("Error: unable to write '%1'").arg(name.toHtmlEscaped()) + QStringLiteral(": ")
            + file.errorString().toHtmlEscaped());
    activateWindow();
}

void BookmarkForm::slotReadLocal()
{
    const QString name = getOpenFile(AppInfo::clientName() + tr(" - Read Settings"), configFilter());
    msgLbl->clear();
    if (name.isEmpty())
        return;
    // Keys absent from the file thus get the starting values and not leftovers of the form. This
    // happens before the file is opened, so a file that cannot be opened leaves a reset form with
    // the error shown.
    slotReset();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(tr("Error: unable to open '%1'").arg(name.toHtmlEscaped()));
        activateWindow();
        return;
    }
    // A hundred lines hold every key many times over; a longer file is read
    // no further.
    QByteArray bytes;
    int lines = 0;
    while (!file.atEnd() && lines < pdfConfigMaxLines) {
        bytes += file.readLine();
        ++lines;
    }
    file.close();
    // Entries are applied one by one in the order they are returned. Each one that changes a field
    // runs the usual slots, so Create is already in its right state when the loop ends.
    for (const PdfConfigEntry &e : parsePdfConfig(bytes))
        applySetting(e.key, e.value);
    if (createBtn->isEnabled())
        createBtn->setFocus();
    activateWindow();
}

// Puts one entry of a settings file into the form. Keys that match nothing are ignored. Entries
// are checked against what is enabled for the data, image and history boxes, so a file saved by a
// user with more rights does not tick those for one with fewer.
void BookmarkForm::applySetting(const QString &key, const QString &value)
{
    // Worked out for each entry, whatever its key; the branches that take text use value and
    // ignore the number.
    const int n = pdfConfigNumber(value);
    const auto kind = [n](QCheckBox *box) {
        if (box->isEnabled())
            box->setChecked(n != 0);
    };
    // A zero does nothing here, because AllImage and PrimImage come as a pair: with AllImage 1 and
    // PrimImage 0, the second entry must not undo the first.
    const auto image = [this, n](QRadioButton *which) {
        if (n >= 1 && imgCk->isEnabled()) {
            imgCk->setChecked(true);
            which->setChecked(true);
        }
    };
    if (key == QLatin1String("FileMap"))
        fmName->setText(value);
    else if (key == QLatin1String("VisitMap"))
        vmName->setText(value);
    else if (key == QLatin1String("PageMap"))
        pmName->setText(value);
    else if (key == QLatin1String("SortMap"))
        smName->setText(value);
    else if (key == QLatin1String("UseSort"))
        sortCk->setChecked(n != 0);
    else if (key == QLatin1String("Title"))
        titleName->setText(value);
    else if (key == QLatin1String("Header"))
        headerName->setText(value);
    else if (key == QLatin1String("Footer"))
        footerName->setText(value);
    else if (key == QLatin1String("Blinds"))
        blindName->setText(value);
    else if (key == QLatin1String("Nesting"))
        (n != 0 ? p_v_ck : v_p_ck)->setChecked(true);
    else if (key == QLatin1String("AllImage"))
        image(imageAllCk);
    else if (key == QLatin1String("PrimImage"))
        image(imagePrimCk);
    else if (key == QLatin1String("FaxData"))
        kind(faxCk);
    else if (key == QLatin1String("RawData"))
        kind(rawCk);
    else if (key == QLatin1String("LostData"))
        kind(lostCk);
    else if (key == QLatin1String("OutFile")) {
        // The path that fits the mode goes into the field and the other into keptPath for the next
        // save. The web client ignores a file name from the settings, as its own is fixed by the
        // caller.
        if (packageMode)
            keptPath = value;
        else if (!isWebClient())
            fileName->setText(value);
    } else if (key == QLatin1String("Folder")) {
        if (packageMode)
            fileName->setText(value);
        else
            keptPath = value;
    } else if (key == QLatin1String("PlateOpt")) {
        // The position in this array is the stored number, so 3 picks allChk. Zero and numbers
        // outside 1 to 4 pick plateChk.
        QRadioButton *const order[] = { plateChk, visitChk, openVisitChk, allChk, taskChk };
        QRadioButton *pick = n >= 1 && n <= 4 ? order[n] : plateChk;
        // If the stored choice is not open to this user, the first enabled button in the same
        // order takes its place; with none enabled, the current choice is left alone.
        if (!pick->isEnabled()) {
            pick = nullptr;
            for (QRadioButton *b : order)
                if (b->isEnabled()) {
                    pick = b;
                    break;
                }
        }
        if (pick)
            pick->setChecked(true);
    } else if (key == QLatin1String("QcReportAll"))
        (n != 0 ? rptAllCk : rptPageCk)->setChecked(true);
    else if (key == QLatin1String("QcReportTask"))
        rptTaskCk->setChecked(rptTaskCk->isEnabled() && n >= 1);
    else if (key == QLatin1String("Prefix"))
        prefixVal->setText(value);
    else if (key == QLatin1String("History"))
        auditCk->setChecked(auditCk->isEnabled() && n >= 1);
    else if (key == QLatin1String("HistLabel")) {
        // Without the history right the label is dropped, just as the History entry above cannot
        // tick its box.
        if (auditCk->isEnabled())
            bmLbl->setText(value);
    } else if (key == QLatin1String("Color"))
        colorCk->setChecked(n > 0);
    else if (key == QLatin1String("Select"))
        siteBox->setCurrentIndex(n == 1 ? 1 : 0);
    else if (key == QLatin1String("IdList"))
        pidVal->setText(value);
    else if (key == QLatin1String("PkgPlate"))
        plVal->setText(value);
    else if (key == QLatin1String("PkgVisit"))
        vlVal->setText(value);
    else if (key == QLatin1String("Password"))
        passwdVal->setText(value);
}
