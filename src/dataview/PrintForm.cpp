/*
 * Drives a dialog that gathers the choices for printing or saving a PDF and leaves the output
 * itself to the caller. The setters prepare the widgets; after that, toggles and edits run slots
 * that adjust the dependent fields, and slotEnableOK decides whether OK is available. slotOK makes
 * the checks that need parsing or the file system, then either accepts or leaves the dialog open.
 * The getters read the widgets directly. The file slots share askReplace, which tells whether an
 * existing file still needs a replace question.
 */
#include "dataview/PrintForm.h"

#include "lists/gui/common/SaveFileChecks.h"
#include "model/RangeList.h"
#include "output/gui/PrintScope.h"
#include "util/ClientModes.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QSignalBlocker>

PrintForm::PrintForm(bool toFile, QWidget *parent)
    : QDialog(parent)
    , saveToFile(toFile)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    // Three variants share one form: printing hides the file box, the web client shows a file name
    // that can be neither edited nor browsed for, and otherwise the user names the file.
    if (!saveToFile) {
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Page Setup"));
        okBtn->setText(tr("&Print..."));
        printBox->setTitle(tr("Print Options"));
        pdfBox->hide();
        resize(380, 380);
    } else if (isWebClient()) {
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Email"));
        okBtn->setText(tr("&Send"));
        printBox->setTitle(tr("Save Options"));
        fileName->setEnabled(false);
        fileBtn->hide();
        resize(380, 400);
    } else {
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save As PDF"));
        okBtn->setText(tr("&Save"));
        printBox->setTitle(tr("Save Options"));
        resize(380, 400);
    }
    msgLbl->clear();
    okBtn->setEnabled(false);
    okBtn->setDefault(false);
    cancelBtn->setDefault(true);
    // pairToggled keeps one of the two checked, so Qt's own exclusivity is switched off for both.
    bbCk->setAutoExclusive(false);
    diCk->setAutoExclusive(false);

    connect(bbCk, &QAbstractButton::toggled, this, &PrintForm::slotCrfBookToggled);
    connect(diCk, &QAbstractButton::toggled, this, &PrintForm::slotDataImgToggled);
    connect(idListCk, &QAbstractButton::toggled, this, &PrintForm::slotEnableIdList);
    connect(vstListCk, &QAbstractButton::toggled, this, &PrintForm::slotEnableVstList);
    connect(pltListCk, &QAbstractButton::toggled, this, &PrintForm::slotEnablePltList);
    for (QLineEdit *e : { idVal, vstVal, pListVal })
        connect(e, &QLineEdit::textChanged, this, &PrintForm::slotEnableOK);
    connect(okBtn, &QPushButton::clicked, this, &PrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &PrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &PrintForm::slotChooseFile);
    for (QRadioButton *r : { plateChk, visitChk, allChk, openVisitChk, taskChk })
        connect(r, &QAbstractButton::toggled, this, &PrintForm::slotEnableOK);
    for (QCheckBox *c : { dataCk, blankCk, imageCk }) {
        connect(c, &QAbstractButton::toggled, this, &PrintForm::slotDataBlankImage);
        connect(c, &QAbstractButton::toggled, this, &PrintForm::slotEnableOK);
    }
    connect(expCk, &QAbstractButton::toggled, this, &PrintForm::slotExpandField);
    connect(sbsCk, &QAbstractButton::toggled, this, &PrintForm::slotSideBySide);
    connect(pltVal, &QLineEdit::textChanged, this, &PrintForm::slotEnableOK);
    connect(fileName, &QLineEdit::textChanged, this, &PrintForm::slotFileChanged);
    editMenu = new VXeditMenu(this, true, false);
    for (QLineEdit *e : { fileName, pltVal, idVal, vstVal, pListVal }) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, &PrintForm::slotCustomContextMenuRequested);
        e->installEventFilter(this);
    }
    editMenu->attachWidget(idVal);

    allvCk->setMinimumWidth(cidCk->sizeHint().width());
    allpCk->setMinimumWidth(cidCk->sizeHint().width());
    idListCk->setMinimumWidth(vstListCk->sizeHint().width());
    pltListCk->setMinimumWidth(vstListCk->sizeHint().width());

    // Nothing has been toggled since the connections were made, so these slots run once by hand to
    // match the list fields to the form's initial checks.
    slotEnableIdList();
    slotEnableVstList();
    slotEnablePltList();
}

void PrintForm::setAvailable(bool dataAndImages, bool currentPatient)
{
    if (dataAndImages) {
        diCk->setEnabled(true);
        diFm->setEnabled(true);
        diCk->setChecked(true);
        bbCk->setChecked(false);
        bbFm->setEnabled(false);
    } else {
        // The book is checked before diCk is cleared: with neither checked, pairToggled would
        // check diCk again. The frames are set by hand because setChecked emits nothing when the
        // state doesn't change.
        bbCk->setChecked(true);
        bbFm->setEnabled(true);
        diCk->setChecked(false);
        diCk->setEnabled(false);
        diFm->setEnabled(false);
    }
    if (currentPatient) {
        cidCk->setEnabled(true);
        cidCk->setChecked(true);
        idVal->setEnabled(false);
    } else {
        cidCk->setEnabled(false);
        idListCk->setChecked(true);
        idVal->setEnabled(true);
        if (bbCk->isChecked())
            idVal->setFocus();
    }
    slotEnableOK();
}

void PrintForm::setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool task)
{
    plateChk->setEnabled(page);
    visitChk->setEnabled(assessment);
    openVisitChk->setEnabled(openAssessments);
    allChk->setEnabled(patient);
    taskChk->setEnabled(task);
    slotEnableOK();
}

void PrintForm::setPrintPerm(bool data, bool blank, bool images)
{
    if (!blank) {
        bbCk->setChecked(false);
        bbCk->setEnabled(false);
    }
    if (bbCk->isChecked())
        diCk->setChecked(false);
    bbFm->setEnabled(bbCk->isChecked());
    // Clearing comes first so that checking dataCk below is a real change: its toggled signal runs
    // slotDataBlankImage, which enables datFm again. A box that was still checked would emit
    // nothing and leave the frame disabled.
    for (QCheckBox *c : { blankCk, dataCk, expCk, imageCk, sbsCk })
        c->setChecked(false);
    blankCk->setEnabled(blank);
    dataCk->setEnabled(data);
    sbsCk->setEnabled(data && images);
    imageCk->setEnabled(images);
    datFm->setEnabled(false);
    pltVal->setEnabled(false);
    imgFm->setEnabled(false);
    if (data)
        dataCk->setChecked(true);
    slotEnableOK();
}

void PrintForm::setPdfFileName(const QString &name)
{
    if (isWebClient()) {
        // Stored before the field is set, because textChanged leads through slotEnableOK to
        // getPdfFileName. For "/tmp/x/book.pdf" the field shows "book.pdf" while the getter
        // returns the whole path.
        fullFileName = name;
        fileName->setText(QFileInfo(name).fileName());
    } else {
        fileName->setText(name);
    }
}

bool PrintForm::isBlankCrfsMode() const
{
    // The enabled test matters: setPrintPerm can disable bbCk while pairToggled has put its check
    // back, and such a button must not count as blank book mode.
    return bbCk->isEnabled() && bbCk->isChecked();
}

QString PrintForm::getIdList() const
{
    // An unchecked list gives an empty string whatever text its field still holds. In blank book
    // mode slotEnableOK keeps OK off while a checked list is blank, so after acceptance an empty
    // result means the list was not chosen.
    return idListCk->isChecked() ? idVal->text().trimmed() : QString();
}

QString PrintForm::getVisitList() const
{
    return vstListCk->isChecked() ? vstVal->text().trimmed() : QString();
}

QString PrintForm::getPageList() const
{
    return pltListCk->isChecked() ? pListVal->text().trimmed() : QString();
}

int PrintForm::getPlateOpt() const
{
    return printScope(openVisitChk, visitChk, allChk, taskChk);
}

int PrintForm::getPrintOpt() const
{
    // Side by side is a value of its own and is never added to the others. Otherwise the options
    // add up: data and blank give 1 + 2 = 3, data and images 1 + 4 = 5. Images count only when one
    // of the two image choices is checked too.
    if (dataCk->isChecked() && sbsCk->isChecked() && sbsCk->isEnabled())
        return 8;
    int opt = 0;
    if (dataCk->isChecked())
        opt += 1;
    if (blankCk->isChecked())
        opt += 2;
    if (imageCk->isChecked() && (imagePrimCk->isChecked() || imageAllCk->isChecked()))
        opt += 4;
    return opt;
}

bool PrintForm::printAllImages() const
{
    return imageCk->isChecked() && imageAllCk->isChecked() && imageAllCk->isEnabled();
}

int PrintForm::getOutputOpt() const
{
    // Colour adds 1 and saving to a file adds 2, so a colour PDF gives 3 and a print without
    // colour gives 0.
    return (colorChk->isChecked() ? 1 : 0) + (saveToFile ? 2 : 0);
}

QString PrintForm::getExpPlates() const
{
    // "0" stands for no expansion and "*" for every page. A blank field or "ALL" gives "*"; other
    // text is returned with its white space simplified, and slotOK checks that it parses.
    if (!dataCk->isChecked() || !expCk->isChecked())
        return QStringLiteral("0");
    const QString pages = pltVal->text().simplified();
    if (pages.isEmpty() || pages.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("*");
    return pages;
}

QString PrintForm::getPdfFileName() const
{
    if (isWebClient() && !fullFileName.isEmpty())
        return fullFileName;
    // The file the user named, the white space inside its name kept: only
    // the blanks typed around it go.
    return ChosenName::of(fileName);
}

// Called with the button that changed as self. Unchecking the only checked button checks it again,
// so a second click can't leave the pair empty. Signals are blocked during the correction so that
// this method doesn't run again for it.
void PrintForm::pairToggled(QAbstractButton *self, QAbstractButton *other)
{
    // The two kinds of output behave as a pair: exactly one is checked.
    if (self->isChecked()) {
        const QSignalBlocker quiet(other);
        other->setChecked(false);
    } else if (!other->isChecked()) {
        const QSignalBlocker quiet(self);
        self->setChecked(true);
    }
    // The frames must be set before the list slots below, which read bbFm's enabled state to
    // decide whether their fields accept input.
    bbFm->setEnabled(bbCk->isChecked());
    const bool data = diCk->isChecked();
    diFm->setEnabled(data);
    printBox->setEnabled(data);
    colorChk->setEnabled(data);
    slotEnableIdList();
    slotEnableVstList();
    slotEnablePltList();
    slotEnableOK();
}

void PrintForm::slotCrfBookToggled()
{
    pairToggled(bbCk, diCk);
}

void PrintForm::slotDataImgToggled()
{
    pairToggled(diCk, bbCk);
}

void PrintForm::slotEnableIdList()
{
    idVal->setEnabled(bbFm->isEnabled() && idListCk->isChecked());
    slotEnableOK();
}

void PrintForm::slotEnableVstList()
{
    vstVal->setEnabled(bbFm->isEnabled() && vstListCk->isChecked());
    slotEnableOK();
}

void PrintForm::slotEnablePltList()
{
    pListVal->setEnabled(bbFm->isEnabled() && pltListCk->isChecked());
    slotEnableOK();
}

void PrintForm::slotDataBlankImage()
{
    datFm->setEnabled(dataCk->isChecked());
    imgFm->setEnabled(imageCk->isChecked());
    // Side by side excludes blank pages and separate images, so turning either on drops it. The
    // resulting toggle makes slotSideBySide return at once, which ends the exchange.
    if (sbsCk->isChecked() && (blankCk->isChecked() || imageCk->isChecked()))
        sbsCk->setChecked(false);
}

void PrintForm::slotSideBySide()
{
    if (!sbsCk->isChecked())
        return;
    {
        // Both go at once: dropping one must not see the other still on
        // and take side by side back.
        const QSignalBlocker quietBlank(blankCk);
        const QSignalBlocker quietImage(imageCk);
        blankCk->setChecked(false);
        imageCk->setChecked(false);
    }
    // The blocked boxes sent no toggled signal, so the slots it would have run are called here;
    // otherwise the image frame could stay enabled with its box off.
    slotDataBlankImage();
    slotEnableOK();
}

void PrintForm::slotExpandField()
{
    pltVal->setEnabled(expCk->isChecked());
}

void PrintForm::slotEnableOK()
{
    // Any message from refuse goes as soon as a choice or a text changes, and OK is judged afresh.
    msgLbl->clear();
    bool off = false;
    if (isBlankCrfsMode()) {
        off = (idListCk->isChecked() && idVal->text().trimmed().isEmpty())
            || (vstListCk->isChecked() && vstVal->text().trimmed().isEmpty())
            || (pltListCk->isChecked() && pListVal->text().trimmed().isEmpty())
            || (saveToFile && getPdfFileName().isEmpty());
    } else {
        QRadioButton *scope = nullptr;
        for (QRadioButton *r : { plateChk, visitChk, allChk, openVisitChk, taskChk })
            if (r->isChecked())
                scope = r;
        // A scope that is checked but disabled by setEnableOpt doesn't count, so OK stays off
        // until an available one is picked.
        off = !(dataCk->isChecked() || blankCk->isChecked() || imageCk->isChecked()) || !scope || !scope->isEnabled()
            || (saveToFile && getPdfFileName().isEmpty());
    }
    okBtn->setEnabled(!off);
    // The default button moves along with the state: Enter means Cancel while the choices are
    // incomplete and OK once they are complete.
    okBtn->setDefault(!off);
    cancelBtn->setDefault(off);
}

void PrintForm::refuse(QWidget *field, const QString &message)
{
    msgLbl->setText(message);
    field->setFocus();
    // OK stays off until a further change runs slotEnableOK, so the same refused input can't
    // simply be submitted again.
    okBtn->setEnabled(false);
}

void PrintForm::slotOK()
{
    if (isBlankCrfsMode()) {
        // QT_TR_NOOP marks the messages for translation while the table keeps plain literals; tr
        // looks them up when one is needed.
        const struct
        {
            QLineEdit *field;
            QString list;
            const char *message;
        } lists[] = { { idVal, getIdList(), QT_TR_NOOP("Invalid ID list specified.") },
            { vstVal, getVisitList(), QT_TR_NOOP("Invalid visit list specified.") },
            { pListVal, getPageList(), QT_TR_NOOP("Invalid page list specified.") } };
        for (const auto &l : lists) {
            if (l.list.isEmpty())
                continue;
            // The parsed ranges are thrown away: parsing only tests the syntax, and the caller
            // gets the text from the getters. Lists are tried in table order, and the first bad
            // one stops the check.
            Q_UINT64RangeList ranges;
            unsigned int pos = 0;
            if (!ranges.updateList(l.list, pos)) {
                refuse(l.field, tr(l.message));
                return;
            }
        }
    } else {
        const QString pages = getExpPlates();
        if (pages != QLatin1String("0") && pages != QLatin1String("*")) {
            Q_UINT32RangeList ranges;
            unsigned int pos = 0;
            if (!ranges.updateList(pages, pos)) {
                refuse(pltVal, tr("Invalid page list specified."));
                return;
            }
        }
    }
    if (!saveToFile) {
        askReplace = true;
        accept();
        return;
    }
    const QString name = getPdfFileName();
    QString error;
    if (!isFileWritable(name, error, true)) {
        refuse(fileName, tr("Error: %1").arg(error));
        return;
    }
    // Declining leaves the dialog open with the choices untouched, so another name can be given.
    if (QFileInfo::exists(name) && askReplace && !SaveFileChecks::confirmReplace(this, name))
        return;
    // Reset on acceptance as well as on cancel, so an answer from the file dialog doesn't carry
    // over when this form is shown again.
    askReplace = true;
    accept();
}

void PrintForm::slotCancel()
{
    askReplace = true;
    reject();
}

void PrintForm::slotChooseFile()
{
    // The flag is cleared only after the name is in the field: a changed text runs
    // slotFileChanged, which sets askReplace back to true.
    if (!putChosenName(this, fileName, SaveFileChecks::choosePdfFile(this)))
        return;
    // The file dialog has asked about replacing already.
    askReplace = false;
}

void PrintForm::slotFileChanged()
{
    slotEnableOK();
    // An edited name may point to a different existing file, so an earlier replace answer no
    // longer holds.
    askReplace = true;
}

void PrintForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->popup(QCursor::pos());
}

bool PrintForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && editMenu) {
        // The one edit menu serves whichever field last got the focus. The event is still passed
        // on, so the field handles its focus as usual.
        if (auto *w = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(w);
    }
    return QDialog::eventFilter(watched, event);
}

int PrintForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("PrintForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("PrintForm"), windowTitle(), msgLbl->text());
        // A queued answer skips the event loop and slotOK's checks; setResult keeps result() in
        // step with the returned value, but accepted and rejected are not emitted.
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
