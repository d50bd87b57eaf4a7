/*
 * Shows, sets or takes back the lost marker of a single page, changing just the record held in
 * memory. setRecord must run before the dialog is used: it stores the study, record and mode,
 * fills the header and reason box, and decides which button shows. The mark and unmark slots then
 * write to the record that target() picks and accept the dialog. The header text built in
 * setRecord is reused as the message of the unmark prompt.
 */
#include "dataview/LostForm.h"

#include "dataview/PipeKeyFilter.h"
#include "dataview/RecordKeysText.h"
#include "dataview/UnmarkForm.h"
#include "login/EdcUserPerm.h"
#include "model/LostReason.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "widgets/VXeditMenu.h"

#include <QCoreApplication>
#include <QCursor>

// The prompt takes index 0 of the reason list, so each label's index equals its reason code: the
// fourth label sits at index 4 and stands for code 4. slotMarkLost relies on this.
LostForm::LostForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Lost Page"));
    reasons << tr("Select a reason...");
    for (int code = 1; code <= 10; ++code)
        reasons << lostReasonLabel(code);
    connect(cancelBtn, &QPushButton::clicked, this, &LostForm::slotCancel);
    connect(markBtn, &QPushButton::clicked, this, &LostForm::slotMarkLost);
    connect(unmarkBtn, &QPushButton::clicked, this, &LostForm::slotUnmarkLost);
    // activated fires on a user's choice and not on setCurrentIndex, so filling the box in
    // setLostCode never enables the mark button by itself.
    connect(typeBox, qOverload<int>(&QComboBox::activated), this, &LostForm::slotEnableSave);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(expVal);
    expVal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(expVal, &QWidget::customContextMenuRequested, this, &LostForm::slotCustomContextMenuRequested);
    expVal->clearFocus();
    expVal->installEventFilter(this);
}

// Reads the colour from the dialog's palette but sets it on the text field alone. The dialog's
// palette stays as it was, so a later call with Base gives the field its normal background again.
void LostForm::setBase(QPalette::ColorRole from)
{
    QPalette p = palette();
    const QColor c = p.color(from);
    for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(g, QPalette::Base, c);
    expVal->setPalette(p);
}

void LostForm::setRecord(Study *s, Record *r, LostForm::LostMode m)
{
    mode = m;
    record = r;
    study = s;
    // Both buttons start disabled and the text read-only, so an early return for a missing study
    // or an empty record leaves nothing to save.
    markBtn->setEnabled(false);
    unmarkBtn->setEnabled(false);
    cancelBtn->setFocus();
    expVal->setReadOnly(true);
    if (!s || !r || r->count() == 0)
        return;

    const LOST_record *marker = r->getLOST(false);
    const unsigned long long pid = (unsigned long long)r->getPatientID();
    const unsigned int visit = r->getVisitNumber();
    const unsigned int plate = r->getPlateNumber();
    QString page = RecordKeysText::plateDescription(s, int(plate));
    if (page.isEmpty())
        page = QString::number(plate);
    header = tr("<b>Site:</b> %1").arg(RecordKeysText::siteOf(s, pid)) + tr(", <b>Patient:</b> %1").arg(pid)
        + tr(", <b>Assessment:</b> %1").arg(RecordKeysText::visitLabel(s, int(visit), tr("(none)")))
        + tr(", <b>Page:</b> %1").arg(page);
    idVal->setText(header);

    if (marker) {
        setLostCode(unsigned(marker->reasonCode));
        expVal->setPlainText(marker->reasonText);
        crtVal->setText(s->toLocalString(marker->created, VXdateTime::DT_Type(0)));
    } else {
        setLostCode(1);
    }

    // Without the right to mark this page lost, an unmark request drops to viewing, where the
    // unmark button is shown but stays disabled.
    EdcUserPerm *perm = s->getUserPerm();
    if (!perm || !perm->markLost(pid, visit, plate))
        mode = PAGE_VIEW_LOST;

    if (mode == PAGE_MARK_LOST) {
        markBtn->show();
        unmarkBtn->hide();
        expVal->setReadOnly(false);
        setBase(QPalette::Base);
        typeBox->setFocus();
        crtLbl->hide();
        crtVal->hide();
    } else {
        unmarkBtn->show();
        markBtn->hide();
        setBase(QPalette::Window);
        crtLbl->show();
        crtVal->show();
        if (mode == PAGE_UNMARK_LOST)
            unmarkBtn->setEnabled(true);
    }
}

// Marking offers the whole list; the other modes show the one stored reason. The list has eleven
// entries, so code 10 gets its label and code 11 falls to the last branch, as does a negative
// code, which turns into a large unsigned number.
void LostForm::setLostCode(unsigned int code)
{
    typeBox->clear();
    if (mode == PAGE_MARK_LOST)
        typeBox->addItems(reasons);
    else if (code < unsigned(reasons.size()))
        typeBox->addItem(reasons.at(int(code)));
    else
        // A stored code the list does not know.
        typeBox->addItem(lostReasonLabel(-1));
    typeBox->setCurrentIndex(0);
}

void LostForm::setCancelButtonLabel(const QString &text)
{
    cancelBtn->setText(text);
}

void LostForm::slotEnableSave()
{
    if (mode != PAGE_MARK_LOST)
        return;
    if (typeBox->currentIndex() <= 0) {
        markBtn->setEnabled(false);
        typeBox->setFocus();
    } else {
        markBtn->setEnabled(true);
        expVal->setFocus();
    }
}

// Writes go to the record's newer counterpart when it has one. Null means the record is gone,
// since the guarded pointer clears itself.
Record *LostForm::target() const
{
    Record *r = record.data();
    if (r && r->getNewRecPtr())
        return r->getNewRecPtr();
    return r;
}

void LostForm::slotMarkLost()
{
    Record *t = target();
    if (!t || !study)
        return;
    auto *marker = new LOST_record();
    marker->status = 0;
    marker->level = signLevel;
    marker->reasonCode = typeBox->currentIndex();
    marker->reasonText = expVal->toPlainText().simplified();
    marker->created = study->getRecordTimestamp();
    marker->modified = marker->created;
    t->setLOST(marker);
    t->setField(0, 0);
    t->deleteRSNs();
    t->deleteQCs();
    if (parentWidget())
        parentWidget()->activateWindow();
    accept();
}

void LostForm::slotUnmarkLost()
{
    Record *r = record.data();
    Record *t = target();
    if (!t || !r || !study)
        return;
    UnmarkForm ask(this);
    ask.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Unmark Page Lost"));
    ask.setButtonLabel(tr("&Save"), tr("&Cancel"));
    ask.setMesg(header);
    ask.setValue(unmarkText);
    ask.setMinimumSize(420, 220);
    if (ask.exec() != QDialog::Accepted)
        return;

    auto *reason = new RSN_record(6);
    reason->setKeys((unsigned long long)r->getPatientID(), r->getPlateNumber(), r->getVisitNumber());
    reason->status = 3;
    reason->level = signLevel;
    QString text = tr("No longer lost: ") + ask.getValue();
    // The bar separates fields in a record's line, so one typed into the reason would shift the
    // fields after it.
    text.replace(QLatin1Char('|'), QLatin1Char('?'));
    reason->setText(text);
    reason->created = study->getReasonTimestamp();
    reason->modified = reason->created;
    reason->changed = true;
    reason->added = true;
    t->addRSN(reason);

    // The marker goes back to the server with status 7, which removes it.
    // A record without a marker of its own takes the one it shows.
    const LOST_record *own = r->getLOST(true);
    if (!own)
        own = r->getLOST(false);
    // The new marker is built from the old one's text, so its code and details carry over while
    // the old object itself is not edited.
    auto *marker = own ? new LOST_record(own->getRecordString(r, int(study->getNumber()))) : new LOST_record();
    marker->status = 7;
    marker->level = signLevel;
    t->setLOST(marker);
    if (parentWidget())
        parentWidget()->activateWindow();
    accept();
}

void LostForm::slotCancel()
{
    reject();
}

void LostForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->popup(QCursor::pos());
}

// Returning true swallows the event before the text field sees it.
bool LostForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == expVal && PipeKeyFilter::refuse(event))
        return true;
    return QDialog::eventFilter(watched, event);
}
