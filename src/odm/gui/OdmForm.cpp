#include "odm/gui/OdmForm.h"

#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

OdmForm::OdmForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OdmForm"));
    setWindowTitle(tr("Ostrella - CDISC ODM Export"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    studyLbl = new QLabel(this);
    form->addRow(tr("Study"), named(studyLbl, "studyLbl"));
    descVal = new QLineEdit(this);
    descVal->setMaxLength(200);
    form->addRow(tr("Description"), named(descVal, "descVal"));
    fileVal = new QLineEdit(this);
    form->addRow(tr("Output File"), named(fileVal, "fileVal"));
    styleVal = new QLineEdit(this);
    form->addRow(tr("Stylesheet"), named(styleVal, "styleVal"));
    sysCk = new QCheckBox(tr("Include Vessaro system fields (1~7,NF-1,NF)"), this);
    sysCk->setChecked(true);
    form->addRow(QString(), named(sysCk, "sysCk"));

    pvTbl = new QTableWidget(0, 5, this);
    pvTbl->setObjectName(QStringLiteral("pvTbl"));
    pvTbl->setHorizontalHeaderLabels(
        { tr(" "), tr("FormID"), tr("Form#"), tr("Form Description"), tr("Study Events") });
    pvTbl->setColumnHidden(1, true);
    outer->addWidget(pvTbl);

    dataBox = new QGroupBox(tr("Clinical Data: type subjects or sites"), this);
    dataBox->setObjectName(QStringLiteral("dataBox"));
    dataBox->setCheckable(true);
    dataBox->setChecked(true);
    auto *dataRow = new QHBoxLayout(dataBox);
    spBox = new QComboBox(dataBox);
    spBox->setObjectName(QStringLiteral("spBox"));
    spBox->addItems({ tr("Subjects"), tr("By Sites") });
    spVal = new QLineEdit(dataBox);
    spVal->setObjectName(QStringLiteral("spVal"));
    dataRow->addWidget(spBox);
    dataRow->addWidget(spVal);
    outer->addWidget(dataBox);
    closeCk = new QCheckBox(tr("Close this window when exporting has been completed"), this);
    closeCk->setObjectName(QStringLiteral("closeCk"));
    outer->addWidget(closeCk);

    auto *buttons = new QHBoxLayout;
    exportBtn = new QPushButton(tr("Start Export"), this);
    exportBtn->setObjectName(QStringLiteral("exportBtn"));
    cancelBtn = new QPushButton(tr("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    buttons->addWidget(exportBtn);
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    outer->addLayout(buttons);
    connect(exportBtn, &QPushButton::clicked, this, &OdmForm::slotExport);
    connect(cancelBtn, &QPushButton::clicked, this, &OdmForm::slotCancel);
}

void OdmForm::setStudy(Study *s)
{
    study = s;
    pvTbl->setRowCount(0);
}

void OdmForm::setSiteList(const QStringList &) { }

int OdmForm::exec()
{
    populateTable();
    return QDialog::exec();
}

void OdmForm::populateTable()
{
    if (!study || pvTbl->rowCount() > 0)
        return;
    studyLbl->setText(QStringLiteral("%1 - %2").arg(study->getNumber()).arg(study->getName()));
    for (const Plate *plate : std::as_const(study->plates)) {
        if (plate->getNumber() > 500)
            continue;
        const int row = pvTbl->rowCount();
        pvTbl->insertRow(row);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Unchecked);
        pvTbl->setItem(row, 0, check);
        pvTbl->setItem(
            row, 1, new QTableWidgetItem(QStringLiteral("%1").arg(plate->getNumber(), 3, 10, QLatin1Char('0'))));
        pvTbl->setItem(row, 2, new QTableWidgetItem(QString::number(plate->getNumber())));
        pvTbl->setItem(row, 3, new QTableWidgetItem(plate->description));
        pvTbl->setItem(row, 4, new QTableWidgetItem(QString()));
    }
}

void OdmForm::slotExport()
{
    emit OdmExportStart();
}

void OdmForm::slotCancel()
{
    reject();
}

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
    return fileVal->text().trimmed();
}

QString OdmForm::getStylesheet() const
{
    return styleVal->text().trimmed();
}

QString OdmForm::getPatients() const
{
    return dataBox->isChecked() && spBox->currentIndex() == 0 ? spVal->text().trimmed() : QString();
}

QString OdmForm::getSites() const
{
    return dataBox->isChecked() && spBox->currentIndex() == 1 ? spVal->text().trimmed() : QString();
}

namespace {
bool checked(const QTableWidget *t, int row)
{
    const QTableWidgetItem *item = t->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}
} // namespace

QString OdmForm::getPlates() const
{
    QStringList plates;
    for (int row = 0; row < pvTbl->rowCount(); ++row)
        if (checked(pvTbl, row))
            plates.append(pvTbl->item(row, 2)->text());
    return plates.join(QLatin1Char(','));
}

QString OdmForm::getVisits() const
{
    QStringList visits;
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        if (!checked(pvTbl, row))
            continue;
        for (const QString &part : pvTbl->item(row, 4)->text().trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!visits.contains(part.trimmed()))
                visits.append(part.trimmed());
    }
    visits.sort();
    return visits.join(QLatin1Char(','));
}

QStringList OdmForm::getStudyEvents() const
{
    QStringList events;
    for (int row = 0; row < pvTbl->rowCount(); ++row) {
        if (!checked(pvTbl, row))
            continue;
        const unsigned plate = pvTbl->item(row, 2)->text().toUInt();
        Q_UINT32RangeList list;
        unsigned pos = 0;
        if (!list.updateList(pvTbl->item(row, 4)->text().trimmed(), pos))
            continue;
        for (const Q_UINT32Range *r : std::as_const(list.ranges)) {
            // A visit list is walked only over the visits a study can hold.
            for (quint64 v = r->low; v <= r->high && v <= 65535; ++v) {
                const QString e = QString::asprintf("%05u|%03u", unsigned(v), plate);
                if (!events.contains(e))
                    events.append(e);
            }
        }
    }
    events.sort();
    return events;
}

bool OdmForm::isSystemModule() const
{
    return sysCk->isChecked();
}

bool OdmForm::isAutoClose() const
{
    return closeCk->isChecked();
}
