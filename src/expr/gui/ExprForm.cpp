#include "expr/gui/ExprForm.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/ExprSources.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "util/KeyFilters.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTextCursor>

namespace {

// A legal range of a column without field definition can span millions of
// values; the code table stops listing there.
constexpr int MaxCodeRows = 100000;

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

const Symbol symbols[] = { { "(", "" }, { ")", "" }, { "==", QT_TRANSLATE_NOOP("ExprForm", "equals") },
    { "!=", QT_TRANSLATE_NOOP("ExprForm", "not equal") }, { "~", QT_TRANSLATE_NOOP("ExprForm", "contains") },
    { "!~", QT_TRANSLATE_NOOP("ExprForm", "not contains") }, { ">=", QT_TRANSLATE_NOOP("ExprForm", "greater equal") },
    { ">", QT_TRANSLATE_NOOP("ExprForm", "greater") }, { "<=", QT_TRANSLATE_NOOP("ExprForm", "less equal") },
    { "<", QT_TRANSLATE_NOOP("ExprForm", "less") }, { "||", QT_TRANSLATE_NOOP("ExprForm", "or") },
    { "&&", QT_TRANSLATE_NOOP("ExprForm", "and") }, { "+", QT_TRANSLATE_NOOP("ExprForm", "add") },
    { "-", QT_TRANSLATE_NOOP("ExprForm", "subtract") }, { "*", QT_TRANSLATE_NOOP("ExprForm", "multiply") },
    { "/", QT_TRANSLATE_NOOP("ExprForm", "divide") } };

struct Function
{
    const char *name;
    const char *hint;
    const char *help;
};

const Function functions[] = {
    { "concat", "(s1, s2)",
        QT_TRANSLATE_NOOP("ExprForm",
            "concat(s1, s2): join string s1 and s2 end to end, e.g,\n  concatenate \"foo\" and \"bar\" to give "
            "\"foobar\"") },
    { "day", "(n)",
        QT_TRANSLATE_NOOP("ExprForm",
            "day(n): return the day of the Julian day number n, e.g,\n  day(julian(\"2008/12/31\")) evaluates to 31") },
    { "decimal", "(n)",
        QT_TRANSLATE_NOOP("ExprForm",
            "decimal(n): return the decimal portion of number n, e.g,\n  decimal(123.45) evaluates to 0.45") },
    { "field", "(s, n)",
        QT_TRANSLATE_NOOP("ExprForm",
            "field(s, n): return n-th sub string of s delimited by\n  white space, if n is negative, counts from right "
            "to "
            "left") },
    { "index", "(s1, s2)",
        QT_TRANSLATE_NOOP("ExprForm",
            "index(s1, s2): return the position, counted from 1,\n  in string s1 where string s2 first occurs, or 0 "
            "if\n  it does not occur at all") },
    { "int", "(n)", QT_TRANSLATE_NOOP("ExprForm", "int(n): truncate number n to an integer") },
    { "julian", "(\"yyyy/mm/dd\")",
        QT_TRANSLATE_NOOP(
            "ExprForm", "julian(\"yyyy/mm/dd\"): return the Julian day number\n  of the date in format yyyy/mm/dd") },
    { "length", "(s)", QT_TRANSLATE_NOOP("ExprForm", "length(s): return the length, in characters, of string s") },
    { "month", "(n)",
        QT_TRANSLATE_NOOP("ExprForm",
            "month(n): return the month of the Julian day number n, e.g,\n  month(julian(\"2008/12/31\")) evaluates to "
            "12") },
    { "substr", "(s, n1, n2)",
        QT_TRANSLATE_NOOP("ExprForm",
            "substr(s, n1, n2): return at most n2-character\n  substring of s that begins at position n1,\n  if n1 is "
            "negative, the position counts from\n  right to left, n1 is 1-based number") },
    { "time", "(\"hh:mm:ss\")",
        QT_TRANSLATE_NOOP("ExprForm", "time(\"hh:mm:ss\"): return the number of seconds\n  counted from 00:00:00") },
    { "today", "( )", QT_TRANSLATE_NOOP("ExprForm", "today(): return the Julian day number of today's date") },
    { "tolower", "(s)",
        QT_TRANSLATE_NOOP("ExprForm",
            "tolower(s): return a copy of string s with all upper\n  case characters translated to lower case "
            "characters") },
    { "toupper", "(s)",
        QT_TRANSLATE_NOOP("ExprForm",
            "toupper(s): return a copy of string s with all lower\n  case characters translated to upper case "
            "characters") },
    { "year", "(n)",
        QT_TRANSLATE_NOOP("ExprForm",
            "year(n): return the year of the Julian day number n, e.g,\n  year(julian(\"2008/12/31\")) evaluates to "
            "2008") },
};

} // namespace

ExprForm::ExprForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("Ostrella - Expression Editor"));
    funcLbl->setToolTip(tr("Supported math functions:\n")
        + QStringLiteral("  acos(n), asin(n), atan(n), atan2(n1, n2),\n"
                         "  cos(n),  cosh(n), exp(n),  ln(n),  log(n),\n"
                         "  pow(n),  sin(n),  sinh(n), sqr(n), sqrt(n),\n"
                         "  tan(n),  tanh(n)"));
    for (QPushButton *button : { okBtn, resetBtn, cancelBtn }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setAllowPipe(exprVal, true);
    editMenu = new VXeditMenu(this, false, false);
    editMenu->attachWidget(exprVal);

    const QSize hint = varFm->sizeHint();
    varSplitter->setSizes({ hint.width() * 70 / 100, hint.width() * 30 / 100 });
    symSplitter->setSizes({ hint.height() / 2, hint.height() / 4, hint.height() / 4 });

    setUpTable(fldTbl, 4, true);
    fldTbl->setHorizontalHeaderLabels({ tr("Field"), tr("Name"), tr("Description"), tr("Type") });
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->horizontalHeader()->setHighlightSections(false);
    fldTbl->horizontalHeader()->setSectionsClickable(false);
    fldTbl->setShowGrid(true);

    setUpTable(symTbl, 2, false);
    symTbl->setHorizontalHeaderLabels({ QStringLiteral("SYM"), QStringLiteral("Desc") });
    symTbl->setShowGrid(false);
    fixedRowHeights(symTbl);
    for (const Symbol &s : symbols)
        appendRow(symTbl, { QString::fromLatin1(s.symbol), *s.desc ? tr(s.desc) : QString() });

    setUpTable(codeTbl, 2, false);
    // Until a field's codes size it, the empty table must not need scrolling.
    codeTbl->horizontalHeader()->setDefaultSectionSize(50);
    codeTbl->setHorizontalHeaderLabels({ QStringLiteral("CCC"), QStringLiteral("LBL") });
    codeTbl->setShowGrid(false);
    fixedRowHeights(codeTbl);

    setUpTable(funcTbl, 2, false);
    funcTbl->setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Desc") });
    funcTbl->setShowGrid(false);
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

    connect(okBtn, &QPushButton::clicked, this, &ExprForm::slotOk);
    connect(resetBtn, &QPushButton::clicked, this, &ExprForm::slotReset);
    connect(cancelBtn, &QPushButton::clicked, this, &ExprForm::slotCancel);
    connect(fldTbl, &QTableWidget::itemClicked, this, &ExprForm::slotSetVariable);
    connect(symTbl, &QTableWidget::itemClicked, this, &ExprForm::slotSetSymbol);
    connect(codeTbl, &QTableWidget::itemClicked, this, &ExprForm::slotSetCode);
    connect(funcTbl, &QTableWidget::itemClicked, this, &ExprForm::slotSetFunction);
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &ExprForm::slotPopulateCodes);
    connect(exprVal, &QWidget::customContextMenuRequested, this, &ExprForm::slotCustomContextMenuRequested);
}

void ExprForm::setListData(ExprListSource *list, int flags)
{
    listData = list;
    listFlags = flags;
    listMode = true;
}

void ExprForm::setTable(ExprTableSource *view)
{
    table = view;
    listMode = false;
}

void ExprForm::setStudy(Study *newStudy)
{
    if (study != newStudy)
        study = newStudy;
}

void ExprForm::setExpression(const QString &text)
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->setPlainText(text);
    exprVal->moveCursor(QTextCursor::End);
}

QString ExprForm::getExpression() const
{
    return exprVal->toPlainText().simplified();
}

QString ExprForm::typeName(const FieldData *data) const
{
    if (!data)
        return QStringLiteral("unknown");
    // A table's columns carry their own mask.
    const bool labels = (listMode ? listFlags : data->preferences) & ExprEval::CodeLabels;
    switch (data->type) {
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
        return data->field ? tr("time (%1)").arg(data->field->getFormat()) : tr("time");
    default:
        return QStringLiteral("unknown");
    }
}

void ExprForm::clearFieldTable()
{
    fldTbl->clearSelection();
    for (int row = fldTbl->rowCount() - 1; row >= 0; --row)
        fldTbl->removeRow(row);
}

void ExprForm::clearCodeTable()
{
    codeTbl->clearSelection();
    for (int row = codeTbl->rowCount() - 1; row >= 0; --row)
        codeTbl->removeRow(row);
}

void ExprForm::populateFields()
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    clearFieldTable();
    clearCodeTable();
    pltLbl->clear();

    QList<FieldData *> fields;
    QStringList names;
    Plate *plate = nullptr;
    bool numberedByModule = false;
    if (listMode) {
        if (!listData)
            return;
        fields = listData->getAllFieldData();
        plate = fields.isEmpty() ? nullptr : fields.first()->plate;
        const bool numbered = (!fields.isEmpty() && ExprEval::moduleCount(fields.first()) > 1)
            || (listFlags & ExprEval::NumberedHeaders);
        names = listFlags & ExprEval::UniqueHeaders ? listData->getAllUniqueHeaders(numbered)
                                                    : listData->getAllGenericHeaders(numbered);
    } else {
        if (!table || table->columnCount() == 0)
            return;
        listFlags = 0;
        const FieldData *first = table->getFieldData(0);
        plate = first ? first->plate : nullptr;
        numberedByModule = ExprEval::moduleCount(first) > 1;
    }

    bool showHidden = true;
    if (plate && perm) {
        const unsigned int number = plate->getNumber();
        switch (number) {
        case 501:
            pltLbl->setText(tr("metadata - QC Reports"));
            showHidden = perm->accessBlinded(501, false);
            break;
        case 510:
            pltLbl->setText(tr("metadata - Reasons"));
            break;
        case 511:
            pltLbl->setText(tr("metadata - Queries"));
            break;
        case 999:
            pltLbl->setText(tr("metadata - Lost"));
            break;
        default:
            pltLbl->setText(tr("Page: %1 - %2").arg(QString::asprintf("%03u", number), plate->description));
            showHidden = perm->accessBlinded(int(number), false);
            break;
        }
    }

    auto addField = [&](const FieldData *data, const QString &name) {
        if (data && data->field && data->field->getHidden() == Field::HIDDEN_YES && !showHidden)
            return;
        const QString desc = data ? (data->field ? data->field->getDesc() : data->description) : QString();
        appendRow(fldTbl, { QString::number(data ? data->column + 1 : 0), name, desc, typeName(data) });
    };
    if (listMode) {
        for (int i = 0; i < fields.size(); ++i)
            addField(fields.at(i), names.value(i));
    } else {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c))
                continue;
            const FieldData *data = table->getFieldData(c);
            if (listFlags == 0 && data)
                listFlags = data->preferences;
            QString prefix;
            if (numberedByModule && data && !(listFlags & ExprEval::NumberedHeaders))
                prefix = QString::number(data->column + 1) + QLatin1Char(':');
            addField(data, prefix + table->columnHeader(c));
        }
    }
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        fldTbl->horizontalHeader()->setStretchLastSection(true);
        fldTbl->setCurrentCell(0, 0);
    }
}

void ExprForm::slotPopulateCodes()
{
    const int row = fldTbl->currentRow();
    ExprListSource *source = listMode ? listData : (table ? table->dataSource() : nullptr);
    clearCodeTable();
    if (row < 0 || !source || !fldTbl->item(row, 0))
        return;
    const FieldData *data = source->getFieldDataByNumber(fldTbl->item(row, 0)->text().toInt() - 1);
    if (!data || !(data->type == EDC_TYPE_CHOICE || data->type == EDC_TYPE_CHECK || data->type == EDC_TYPE_COMBO))
        return;

    if (!data->field) {
        Q_UINT32RangeList ranges;
        unsigned int pos = 0;
        if (ranges.updateList(data->legal_range, pos)) {
            for (int i = 0; i < ranges.size() && codeTbl->rowCount() < MaxCodeRows; ++i) {
                const Q_UINT32Range *r = ranges.at(i);
                for (unsigned long long v = r->low; v <= r->high && codeTbl->rowCount() < MaxCodeRows; ++v) {
                    const QString value = QString::number(v);
                    appendRow(codeTbl, { value, data->getFieldLabel(value) });
                }
            }
        }
    } else {
        Field *field = data->field;
        const int count = data->type == EDC_TYPE_COMBO
            ? (field->getCodings() ? int(field->getCodings()->labels.size()) : 0)
            : int(field->rects.size()) + 1;
        for (int i = 0; i < count; ++i)
            appendRow(codeTbl, { QString::number(field->getValue(i)), field->getLabel(i) });
    }
    if (codeTbl->rowCount() > 0) {
        codeTbl->resizeColumnsToContents();
        codeTbl->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < codeTbl->rowCount(); ++r)
            codeTbl->setRowHeight(r, 16);
        codeTbl->setCurrentCell(0, 0);
    }
}

void ExprForm::appendPiece(const QString &piece)
{
    QString text = exprVal->toPlainText().trimmed().simplified();
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += piece;
    exprVal->setPlainText(text);
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->moveCursor(QTextCursor::End);
}

void ExprForm::slotSetVariable()
{
    const int row = fldTbl->currentRow();
    if (row >= 0 && fldTbl->item(row, 1))
        appendPiece(QStringLiteral("$(") + fldTbl->item(row, 1)->text() + QLatin1Char(')'));
}

void ExprForm::slotSetSymbol()
{
    const int row = symTbl->currentRow();
    if (row >= 0 && symTbl->item(row, 0))
        appendPiece(symTbl->item(row, 0)->text());
}

void ExprForm::slotSetCode()
{
    const int row = codeTbl->currentRow();
    if (row < 0 || !codeTbl->item(row, 0))
        return;
    if (listFlags & ExprEval::CodeLabels) {
        const QTableWidgetItem *label = codeTbl->item(row, 1);
        appendPiece(QLatin1Char('"') + (label ? label->text() : QString()) + QLatin1Char('"'));
    } else {
        appendPiece(codeTbl->item(row, 0)->text());
    }
}

void ExprForm::slotSetFunction()
{
    const int row = funcTbl->currentRow();
    if (row < 0 || !funcTbl->item(row, 0))
        return;
    const QString name = funcTbl->item(row, 0)->text();
    appendPiece(name == QLatin1String("today") ? QStringLiteral("today( )") : name + QLatin1Char('('));
}

void ExprForm::slotOk()
{
    accept();
}

void ExprForm::slotReset()
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->clear();
}

void ExprForm::slotCancel()
{
    reject();
}

void ExprForm::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

bool ExprForm::eventFilter(QObject *watched, QEvent *event)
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

int ExprForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ExprForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ExprForm"), windowTitle(), getExpression());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
