// The Expression Editor of the module listing.

#include "lists/gui/ModExprForm.h"

#include "lists/ModData.h"
#include "lists/gui/ModTable.h"
#include "model/Field.h"

#include <QTableWidget>

namespace {
constexpr int NumberedBit = 0x40000;
constexpr int LabelBit = 0x80000;
} // namespace

ModExprForm::ModExprForm(QWidget *parent)
    : ExprEditor(parent, QStringLiteral("ModExprForm"), PickLook::Ruled)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    exprVal->setContextMenuPolicy(Qt::CustomContextMenu);
}

bool ModExprForm::codesAsLabels() const
{
    return preference & LabelBit;
}

void ModExprForm::setTable(ModTable *t)
{
    table = t;
    dataMode = false;
}

void ModExprForm::setModData(ModData *data, int prefer)
{
    modData = data;
    preference = prefer;
    dataMode = true;
}

QString ModExprForm::typeName(EDC_FieldType type) const
{
    return typeText(type, preference & LabelBit);
}

void ModExprForm::populateFields()
{
    clearFieldTable();
    clearCodeTable();
    pltLbl->clear();
    ModData *data = nullptr;
    if (dataMode) {
        if (!modData)
            return;
        data = modData;
        const QStringList headers = data->getAllHeaders((preference & NumberedBit) != 0);
        for (int i = 0; i < headers.size(); ++i)
            appendRow(fldTbl,
                { QString::number(i + 1), headers.at(i), data->getColumnDescs().value(i),
                    typeName(data->getColumnTypes().value(i, EDC_TYPE_STRING)) });
    } else {
        if (!table || table->columnCount() == 0)
            return;
        data = table->dataSource();
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c) || !data)
                continue;
            appendRow(fldTbl,
                { QString::number(data->getFieldNumber(c) + 1), table->columnHeader(c), data->getFieldDesc(c),
                    typeName(data->getFieldType(c)) });
        }
    }
    if (data)
        pltLbl->setText(tr("Module %1: %2 - %3").arg(data->getModID()).arg(data->getModName(), data->getModDesc()));
    fitFieldTable();
}

void ModExprForm::slotPopulateCodes()
{
    ModData *data = dataMode ? modData : (table ? table->dataSource() : nullptr);
    clearCodeTable();
    const int row = fldTbl->currentRow();
    if (row < 0 || !data || !fldTbl->item(row, 0))
        return;
    const int n = fldTbl->item(row, 0)->text().toInt();
    QStringList codes;
    QStringList labels;
    if (n == 1) {
        codes = QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") };
        labels = QStringList { tr("final"), tr("incomplete"), tr("pending") };
    } else if (Field *field = data->getModField(n - 1);
               field && (int(field->getType()) == 5 || int(field->getType()) == 6)) {
        const FieldCodings *codings = field->getCodings();
        const int count = codings ? int(codings->values.size()) : 0;
        for (int i = 0; i < count; ++i) {
            codes.append(QString::number(field->getValue(i)));
            labels.append(field->getLabel(i));
        }
    }
    if (codes.isEmpty() || codes.size() != labels.size())
        return;
    for (int i = 0; i < codes.size(); ++i)
        appendRow(codeTbl, { codes.at(i), labels.at(i) });
    fitCodeTable();
}
