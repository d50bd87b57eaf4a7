#include "output/gui/BookmarkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

BookmarkForm::BookmarkForm(QWidget *parent, bool list, bool package)
    : QDialog(parent)
    , listMode(list)
    , packageMode(package)
{
    setObjectName(QStringLiteral("BookmarkForm"));
    setWindowTitle(package ? tr("Ostrella - Create Patient Packages") : tr("Ostrella - Save As Bookmarked PDF"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *outer = new QVBoxLayout(this);
    rows = new QFormLayout;
    outer->addLayout(rows);
    const auto add = [this](const QString &label, QWidget *w) { rows->addRow(label, w); };

    siteBox = new QComboBox(this);
    siteBox->setObjectName(QStringLiteral("siteBox"));
    siteBox->addItems({ tr("Patients"), tr("By Sites") });
    add(tr("Selection"), siteBox);
    pidVal = edit("pidVal", tr("Patients"));
    vlVal = edit("vlVal", tr("Visit"));
    plVal = edit("plVal", tr("Plate"));
    fmName = edit("fmName", tr("File Map"));
    vmName = edit("vmName", tr("Visit Map"));
    pmName = edit("pmName", tr("Page Map"));
    sortCk = check("sortCk", tr("Sort Map"));
    smName = edit("smName", tr("Sort map file"));
    titleName = edit("titleName", tr("Title"));
    headerName = edit("headerName", tr("Header"));
    footerName = edit("footerName", tr("Footer"));
    blindName = edit("blindName", tr("Blind Fields"));
    v_p_ck = new QRadioButton(tr("plates within visits"), this);
    v_p_ck->setObjectName(QStringLiteral("v_p_ck"));
    v_p_ck->setChecked(true);
    p_v_ck = new QRadioButton(tr("visits within plates"), this);
    p_v_ck->setObjectName(QStringLiteral("p_v_ck"));
    add(tr("Nesting"), v_p_ck);
    add(QString(), p_v_ck);
    auditCk = check("auditCk", tr("Include data and metadata change history"));
    colorCk = check("colorCk", tr("Apply field color for completed pages"));
    lostCk = check("lostCk", tr("Lost records"));
    imgCk = check("imgCk", tr("Images"));
    auto *images = new QWidget(this);
    auto *imageRow = new QHBoxLayout(images);
    imageRow->setContentsMargins(0, 0, 0, 0);
    imagePrimCk = new QRadioButton(tr("primary only  "), images);
    imagePrimCk->setObjectName(QStringLiteral("imagePrimCk"));
    imagePrimCk->setChecked(true);
    imageAllCk = new QRadioButton(tr("all images"), images);
    imageAllCk->setObjectName(QStringLiteral("imageAllCk"));
    imageRow->addWidget(imagePrimCk);
    imageRow->addWidget(imageAllCk);
    add(QString(), images);
    rawCk = check("rawCk", tr("EDC data entry records"));
    faxCk = check("faxCk", tr("Faxed data records"));
    bmLbl = edit("bmLbl", tr("Bookmark label"));
    fileName = edit("fileName", package ? tr("Output Folder") : tr("Output File"));
    passwdVal = edit("passwdVal", tr("Password"));
    passwdVal->setEchoMode(QLineEdit::Password);
    prefixVal = edit("prefixVal", tr("File Prefix"));
    closeCk = check("closeCk", tr("Close this window when creating packages has been completed"));

    auto *buttons = new QHBoxLayout;
    auto *createBtn = new QPushButton(package ? tr("Start") : tr("Save &PDF"), this);
    createBtn->setObjectName(QStringLiteral("createBtn"));
    auto *cancelBtn = new QPushButton(tr("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    buttons->addWidget(createBtn);
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    outer->addLayout(buttons);
    connect(createBtn, &QPushButton::clicked, this, &BookmarkForm::slotCreate);
    connect(cancelBtn, &QPushButton::clicked, this, &BookmarkForm::slotCancel);
}

QLineEdit *BookmarkForm::edit(const char *name, const QString &label)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    rows->addRow(label, e);
    return e;
}

QCheckBox *BookmarkForm::check(const char *name, const QString &label, bool checked)
{
    auto *c = new QCheckBox(label, this);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    rows->addRow(QString(), c);
    return c;
}

void BookmarkForm::slotCreate()
{
    if (packageMode)
        emit CreatePatientPackage();
    else
        emit CreateBookmark();
}

void BookmarkForm::slotCancel()
{
    reject();
}

namespace {
QString rangeText(const QLineEdit *e)
{
    const QString text = e->text().trimmed();
    return text == QLatin1String("*") ? QString() : text;
}
} // namespace

QString BookmarkForm::getPatients() const
{
    return siteBox->currentIndex() == 0 ? rangeText(pidVal) : QString();
}

QString BookmarkForm::getSites() const
{
    return siteBox->currentIndex() == 1 ? rangeText(pidVal) : QString();
}

QString BookmarkForm::getStatus() const
{
    const bool data = rawCk->isChecked() || faxCk->isChecked();
    if (lostCk->isChecked() && !data)
        return QStringLiteral("0");
    if (data && !lostCk->isChecked())
        return QStringLiteral("1,2,3");
    return QString();
}

QString BookmarkForm::getPrefix() const
{
    return prefixVal->text().trimmed();
}

QString BookmarkForm::getFolder() const
{
    return fileName->text().trimmed();
}

QString BookmarkForm::getHistoryLabel() const
{
    return bmLbl->text().trimmed();
}

QString BookmarkForm::getVisitMap() const
{
    return vmName->text().trimmed();
}

QString BookmarkForm::getFileMap() const
{
    return fmName->text().trimmed();
}

QString BookmarkForm::getPageMap() const
{
    return pmName->text().trimmed();
}

QString BookmarkForm::getSortMap(bool &enabled) const
{
    enabled = sortCk->isChecked();
    return smName->text().trimmed();
}

QString BookmarkForm::getTitle() const
{
    return titleName->text().trimmed();
}

QString BookmarkForm::getHeader() const
{
    return headerName->text().trimmed();
}

QString BookmarkForm::getFooter() const
{
    return footerName->text().trimmed();
}

QString BookmarkForm::getBlinds() const
{
    return blindName->text().trimmed();
}

QString BookmarkForm::getPassword() const
{
    return passwdVal->text();
}

QString BookmarkForm::getPlates() const
{
    return plVal->text().trimmed();
}

QString BookmarkForm::getVisits() const
{
    return vlVal->text().trimmed();
}

int BookmarkForm::getNesting() const
{
    return p_v_ck->isChecked() ? 1 : 0;
}

bool BookmarkForm::isDoAudit() const
{
    return auditCk->isChecked();
}

bool BookmarkForm::isAllImages() const
{
    return imgCk->isChecked() && imageAllCk->isChecked();
}

bool BookmarkForm::isPrmImages() const
{
    return imgCk->isChecked() && imagePrimCk->isChecked();
}

bool BookmarkForm::isRawData() const
{
    return rawCk->isChecked();
}

bool BookmarkForm::isFaxData() const
{
    return faxCk->isChecked();
}

bool BookmarkForm::isLostData() const
{
    return lostCk->isChecked();
}

bool BookmarkForm::isColorPdf() const
{
    return colorCk->isChecked();
}

bool BookmarkForm::isAutoClose() const
{
    return closeCk->isChecked();
}
