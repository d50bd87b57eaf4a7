// The Expression Editor of the module listing.

#include "lists/gui/ModExprForm.h"

#include "lists/ModData.h"
#include "lists/gui/ModTable.h"
#include "model/Field.h"
#include "util/KeyFilters.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTextCursor>

namespace {

QTableWidgetItem *item(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

void appendRow(QTableWidget *table, const QStringList &cells, const QString &toolTip = QString())
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        QTableWidgetItem *it = item(cells.at(c));
        if (!toolTip.isEmpty())
            it->setToolTip(toolTip);
        table->setItem(row, c, it);
    }
}

void setUpTable(QTableWidget *table, int columns, bool headersShown)
{
    table->setColumnCount(columns);
    table->setFocusPolicy(Qt::WheelFocus);
    table->setTabKeyNavigation(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setVisible(headersShown);
}

void fixedRowHeights(QTableWidget *table)
{
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setMinimumSectionSize(16);
    table->verticalHeader()->setDefaultSectionSize(16);
}

struct Symbol
{
    const char *symbol;
    const char *desc;
};

const Symbol symbols[] = { { "(", "" }, { ")", "" }, { "==", QT_TRANSLATE_NOOP("ModExprForm", "equals") },
    { "!=", QT_TRANSLATE_NOOP("ModExprForm", "not equal") }, { "~", QT_TRANSLATE_NOOP("ModExprForm", "contains") },
    { "!~", QT_TRANSLATE_NOOP("ModExprForm", "not contains") },
    { ">=", QT_TRANSLATE_NOOP("ModExprForm", "greater equal") }, { ">", QT_TRANSLATE_NOOP("ModExprForm", "greater") },
    { "<=", QT_TRANSLATE_NOOP("ModExprForm", "less equal") }, { "<", QT_TRANSLATE_NOOP("ModExprForm", "less") },
    { "||", QT_TRANSLATE_NOOP("ModExprForm", "or") }, { "&&", QT_TRANSLATE_NOOP("ModExprForm", "and") },
    { "+", QT_TRANSLATE_NOOP("ModExprForm", "add") }, { "-", QT_TRANSLATE_NOOP("ModExprForm", "subtract") },
    { "*", QT_TRANSLATE_NOOP("ModExprForm", "multiply") }, { "/", QT_TRANSLATE_NOOP("ModExprForm", "divide") } };

struct Function
{
    const char *name;
    const char *hint;
    const char *help;
};

const Function functions[] = {
    { "concat", "(s1, s2)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "concat(s1, s2): join string s1 and s2 end to end, e.g,\n  concatenate \"foo\" and \"bar\" to give "
            "\"foobar\"") },
    { "day", "(n)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "day(n): return the day of the Julian day number n, e.g,\n  day(julian(\"2008/12/31\")) evaluates to 31") },
    { "decimal", "(n)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "decimal(n): return the decimal portion of number n, e.g,\n  decimal(123.45) evaluates to 0.45") },
    { "field", "(s, n)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "field(s, n): return n-th sub string of s delimited by\n  white space, if n is negative, counts from right "
            "to "
            "left") },
    { "index", "(s1, s2)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "index(s1, s2): return the position, counted from 1,\n  in string s1 where string s2 first occurs, or 0 "
            "if\n  it does not occur at all") },
    { "int", "(n)", QT_TRANSLATE_NOOP("ModExprForm", "int(n): truncate number n to an integer") },
    { "julian", "(\"yyyy/mm/dd\")",
        QT_TRANSLATE_NOOP("ModExprForm",
            "julian(\"yyyy/mm/dd\"): return the Julian day number\n  of the date in format yyyy/mm/dd") },
    { "length", "(s)", QT_TRANSLATE_NOOP("ModExprForm", "length(s): return the length, in characters, of string s") },
    { "month", "(n)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "month(n): return the month of the Julian day number n, e.g,\n  month(julian(\"2008/12/31\")) evaluates to "
            "12") },
    { "substr", "(s, n1, n2)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "substr(s, n1, n2): return at most n2-character\n  substring of s that begins at position n1,\n  if n1 is "
            "negative, the position counts from\n  right to left, n1 is 1-based number") },
    { "time", "(\"hh:mm:ss\")",
        QT_TRANSLATE_NOOP("ModExprForm", "time(\"hh:mm:ss\"): return the number of seconds\n  counted from 00:00:00") },
    { "today", "( )", QT_TRANSLATE_NOOP("ModExprForm", "today(): return the Julian day number of today's date") },
    { "tolower", "(s)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "tolower(s): return a copy of string s with all upper\n  case characters translated to lower case "
            "characters") },
    { "toupper", "(s)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "toupper(s): return a copy of string s with all lower\n  case characters translated to upper case "
            "characters") },
    { "year", "(n)",
        QT_TRANSLATE_NOOP("ModExprForm",
            "year(n): return the year of the Julian day number n, e.g,\n  year(julian(\"2008/12/31\")) evaluates to "
            "2008") },
};

} // namespace

namespace {
constexpr int NumberedBit = 0x40000;
constexpr int LabelBit = 0x80000;
} // namespace

ModExprForm::ModExprForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Expression Editor"));
    setAllowPipe(exprVal, true);
    editMenu = new VXeditMenu(this, false, false);
    editMenu->attachWidget(exprVal);
    exprVal->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QPushButton *button : { okBtn, resetBtn, cancelBtn }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    const QSize hint = varFm->sizeHint();
    varSplitter->setSizes({ hint.width() * 70 / 100, hint.width() * 30 / 100 });
    symSplitter->setSizes({ hint.height() / 2, hint.height() / 4, hint.height() / 4 });

    setUpTable(fldTbl, 4, true);
    fldTbl->setHorizontalHeaderLabels({ tr("Field"), tr("Name"), tr("Description"), tr("Type") });
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->horizontalHeader()->setHighlightSections(false);
    fldTbl->horizontalHeader()->setSectionsClickable(false);

    setUpTable(symTbl, 2, false);
    symTbl->setHorizontalHeaderLabels({ QStringLiteral("SYM"), QStringLiteral("Desc") });
    fixedRowHeights(symTbl);
    for (const Symbol &s : symbols)
        appendRow(symTbl, { QString::fromLatin1(s.symbol), *s.desc ? tr(s.desc) : QString() });

    setUpTable(codeTbl, 2, false);
    codeTbl->setHorizontalHeaderLabels({ QStringLiteral("CCC"), QStringLiteral("LBL") });

    funcLbl->setToolTip(tr("Supported math functions:\n")
        + QStringLiteral("  acos(n), asin(n), atan(n), atan2(n1, n2),\n"
                         "  cos(n),  cosh(n), exp(n),  ln(n),  log(n),\n"
                         "  pow(n),  sin(n),  sinh(n), sqr(n), sqrt(n),\n"
                         "  tan(n),  tanh(n)"));
    setUpTable(funcTbl, 2, false);
    funcTbl->setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Desc") });
    fixedRowHeights(funcTbl);
    for (const Function &f : functions)
        appendRow(funcTbl, { QString::fromLatin1(f.name), QString::fromLatin1(f.hint) }, tr(f.help));
    for (QTableWidget *t : { symTbl, funcTbl }) {
        t->resizeColumnsToContents();
        t->horizontalHeader()->setStretchLastSection(true);
        t->setCurrentCell(0, 0);
    }
    for (QTableWidget *t : { fldTbl, symTbl, codeTbl, funcTbl })
        t->installEventFilter(this);

    connect(okBtn, &QPushButton::clicked, this, &ModExprForm::slotOk);
    connect(resetBtn, &QPushButton::clicked, this, &ModExprForm::slotReset);
    connect(cancelBtn, &QPushButton::clicked, this, &ModExprForm::slotCancel);
    connect(fldTbl, &QTableWidget::itemClicked, this, &ModExprForm::slotSetVariable);
    connect(symTbl, &QTableWidget::itemClicked, this, &ModExprForm::slotSetSymbol);
    connect(codeTbl, &QTableWidget::itemClicked, this, &ModExprForm::slotSetCode);
    connect(funcTbl, &QTableWidget::itemClicked, this, &ModExprForm::slotSetFunction);
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &ModExprForm::slotPopulateCodes);
    connect(exprVal, &QWidget::customContextMenuRequested, this, &ModExprForm::slotCustomContextMenuRequested);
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

void ModExprForm::setExpression(const QString &text)
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->setPlainText(text);
    exprVal->moveCursor(QTextCursor::End);
}

QString ModExprForm::getExpression() const
{
    return exprVal->toPlainText().simplified();
}

void ModExprForm::clearFieldTable()
{
    fldTbl->clearSelection();
    for (int row = fldTbl->rowCount() - 1; row >= 0; --row)
        fldTbl->removeRow(row);
}

void ModExprForm::clearCodeTable()
{
    codeTbl->clearSelection();
    for (int row = codeTbl->rowCount() - 1; row >= 0; --row)
        codeTbl->removeRow(row);
}

QString ModExprForm::typeName(EDC_FieldType type) const
{
    const bool labels = preference & LabelBit;
    switch (type) {
    case EDC_TYPE_NUMBER:
        return tr("number");
    case EDC_TYPE_STRING:
    case EDC_TYPE_TEXT:
        return tr("string");
    case EDC_TYPE_DATE:
        return tr("date");
    case EDC_TYPE_VAS:
        return tr("vas");
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_COMBO:
        return labels ? tr("choice (label)") : tr("choice (code)");
    case EDC_TYPE_CHECK:
        return labels ? tr("check (label)") : tr("check (code)");
    case EDC_TYPE_TIME:
        return tr("time");
    default:
        return tr("unknown");
    }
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
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        fldTbl->horizontalHeader()->setStretchLastSection(true);
        fldTbl->setCurrentCell(0, 0);
    }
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
    codeTbl->resizeColumnsToContents();
    codeTbl->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < codeTbl->rowCount(); ++r)
        codeTbl->setRowHeight(r, 16);
    codeTbl->setCurrentCell(0, 0);
}

void ModExprForm::appendPiece(const QString &piece)
{
    QString text = exprVal->toPlainText().trimmed().simplified();
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += piece;
    exprVal->setPlainText(text);
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->moveCursor(QTextCursor::End);
}

void ModExprForm::slotSetVariable()
{
    const int row = fldTbl->currentRow();
    if (row >= 0 && fldTbl->item(row, 1))
        appendPiece(QStringLiteral("$(") + fldTbl->item(row, 1)->text() + QLatin1Char(')'));
}

void ModExprForm::slotSetSymbol()
{
    const int row = symTbl->currentRow();
    if (row >= 0 && symTbl->item(row, 0))
        appendPiece(symTbl->item(row, 0)->text());
}

void ModExprForm::slotSetCode()
{
    const int row = codeTbl->currentRow();
    if (row < 0 || !codeTbl->item(row, 0))
        return;
    if (preference & LabelBit) {
        const QTableWidgetItem *label = codeTbl->item(row, 1);
        appendPiece(QLatin1Char('"') + (label ? label->text() : QString()) + QLatin1Char('"'));
    } else {
        appendPiece(codeTbl->item(row, 0)->text());
    }
}

void ModExprForm::slotSetFunction()
{
    const int row = funcTbl->currentRow();
    if (row < 0 || !funcTbl->item(row, 0))
        return;
    const QString name = funcTbl->item(row, 0)->text();
    appendPiece(name == QLatin1String("today") ? QStringLiteral("today( )") : name + QLatin1Char('('));
}

void ModExprForm::slotOk()
{
    accept();
}

void ModExprForm::slotCancel()
{
    reject();
}

void ModExprForm::slotReset()
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->clear();
}

void ModExprForm::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

bool ModExprForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == fldTbl)
                slotSetVariable();
            else if (watched == symTbl)
                slotSetSymbol();
            else if (watched == codeTbl)
                slotSetCode();
            else if (watched == funcTbl)
                slotSetFunction();
        }
    }
    return QDialog::eventFilter(watched, event);
}

int ModExprForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ModExprForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ModExprForm"), windowTitle(), getExpression());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
