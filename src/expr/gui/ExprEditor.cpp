/*
 * Builds the dialog frame that concrete expression editors derive from. The constructor fills the
 * operator and function tables once, while the field and code tables are left for the subclass to
 * fill and then size with fitFieldTable and fitCodeTable. Making a field row current changes the
 * selection, which calls the subclass's slotPopulateCodes, so the code table follows the field
 * table. A mouse click or a key caught by eventFilter leads to one of the slotSet slots, and these
 * build a piece of text and hand it to appendPiece, which adds it at the end of the expression.
 */
#include "expr/gui/ExprEditor.h"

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

// The flags leave out ItemIsEditable but keep the cell enabled and selectable, so that clicks and
// the current row still work. The item has no owner until appendRow passes it to setItem, where
// the table takes it over.
QTableWidgetItem *item(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

// The slots read only the current row, so selection is by whole rows and one at a time. Tab
// navigation is off so that Tab moves on to the next widget of the dialog instead of walking
// through the cells.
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

// The minimum is set along with the default because a style or font can bring a minimum row height
// above 16. The default size also serves rows inserted later, so this can run while the table is
// still empty. Fixed mode keeps the user from dragging rows to another height.
void fixedRowHeights(QTableWidget *table)
{
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setMinimumSectionSize(16);
    table->verticalHeader()->setDefaultSectionSize(16);
}

// The symbol goes into the first cell and is the text a pick inserts. The description is display
// only, and an empty one is shown as a blank cell without passing through tr().
struct Symbol
{
    const char *symbol;
    const char *desc;
};

// The array order is the row order on screen. QT_TRANSLATE_NOOP only marks the words for
// extraction; the constructor translates them with tr(), so the context given here has to stay the
// class name ExprEditor.
const Symbol symbols[] = { { "(", "" }, { ")", "" }, { "==", QT_TRANSLATE_NOOP("ExprEditor", "equals") },
    { "!=", QT_TRANSLATE_NOOP("ExprEditor", "not equal") }, { "~", QT_TRANSLATE_NOOP("ExprEditor", "contains") },
    { "!~", QT_TRANSLATE_NOOP("ExprEditor", "not contains") },
    { ">=", QT_TRANSLATE_NOOP("ExprEditor", "greater equal") }, { ">", QT_TRANSLATE_NOOP("ExprEditor", "greater") },
    { "<=", QT_TRANSLATE_NOOP("ExprEditor", "less equal") }, { "<", QT_TRANSLATE_NOOP("ExprEditor", "less") },
    { "||", QT_TRANSLATE_NOOP("ExprEditor", "or") }, { "&&", QT_TRANSLATE_NOOP("ExprEditor", "and") },
    { "+", QT_TRANSLATE_NOOP("ExprEditor", "add") }, { "-", QT_TRANSLATE_NOOP("ExprEditor", "subtract") },
    { "*", QT_TRANSLATE_NOOP("ExprEditor", "multiply") }, { "/", QT_TRANSLATE_NOOP("ExprEditor", "divide") } };

// Only name reaches the expression. The hint fills the second column to show the arguments, and
// help becomes the tool tip of both cells after translation.
struct Function
{
    const char *name;
    const char *hint;
    const char *help;
};

// slotSetFunction recognizes "today" by its spelling here, so renaming that entry means changing
// the comparison there as well.
const Function functions[] = {
    { "concat", "(s1, s2)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "concat(s1, s2): join string s1 and s2 end to end, e.g,\n  concatenate \"foo\" and \"bar\" to give "
            "\"foobar\"") },
    { "day", "(n)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "day(n): return the day of the Julian day number n, e.g,\n  day(julian(\"2008/12/31\")) evaluates to 31") },
    { "decimal", "(n)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "decimal(n): return the decimal portion of number n, e.g,\n  decimal(123.45) evaluates to 0.45") },
    { "field", "(s, n)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "field(s, n): return n-th sub string of s delimited by\n  white space, if n is negative, counts from right "
            "to "
            "left") },
    { "index", "(s1, s2)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "index(s1, s2): return the position, counted from 1,\n  in string s1 where string s2 first occurs, or 0 "
            "if\n  it does not occur at all") },
    { "int", "(n)", QT_TRANSLATE_NOOP("ExprEditor", "int(n): truncate number n to an integer") },
    { "julian", "(\"yyyy/mm/dd\")",
        QT_TRANSLATE_NOOP(
            "ExprEditor", "julian(\"yyyy/mm/dd\"): return the Julian day number\n  of the date in format yyyy/mm/dd") },
    { "length", "(s)", QT_TRANSLATE_NOOP("ExprEditor", "length(s): return the length, in characters, of string s") },
    { "month", "(n)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "month(n): return the month of the Julian day number n, e.g,\n  month(julian(\"2008/12/31\")) evaluates to "
            "12") },
    { "substr", "(s, n1, n2)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "substr(s, n1, n2): return at most n2-character\n  substring of s that begins at position n1,\n  if n1 is "
            "negative, the position counts from\n  right to left, n1 is 1-based number") },
    { "time", "(\"hh:mm:ss\")",
        QT_TRANSLATE_NOOP("ExprEditor", "time(\"hh:mm:ss\"): return the number of seconds\n  counted from 00:00:00") },
    { "today", "( )", QT_TRANSLATE_NOOP("ExprEditor", "today(): return the Julian day number of today's date") },
    { "tolower", "(s)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "tolower(s): return a copy of string s with all upper\n  case characters translated to lower case "
            "characters") },
    { "toupper", "(s)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "toupper(s): return a copy of string s with all lower\n  case characters translated to upper case "
            "characters") },
    { "year", "(n)",
        QT_TRANSLATE_NOOP("ExprEditor",
            "year(n): return the year of the Julian day number n, e.g,\n  year(julian(\"2008/12/31\")) evaluates to "
            "2008") },
};

} // namespace

// setupUi comes first because it creates the widgets everything below works on. The connections
// come last, after the operator and function tables have been filled and given a current row.
ExprEditor::ExprEditor(QWidget *parent, const QString &seamName, PickLook look)
    : QDialog(parent)
    , seamName(seamName)
{
    setupUi(this);
    setWindowTitle(tr("Ostrella - Expression Editor"));
    funcLbl->setToolTip(tr("Supported math functions:\n")
        + QStringLiteral("  acos(n), asin(n), atan(n), atan2(n1, n2),\n"
                         "  cos(n),  cosh(n), exp(n),  ln(n),  log(n),\n"
                         "  pow(n),  sin(n),  sinh(n), sqr(n), sqrt(n),\n"
                         "  tan(n),  tanh(n)"));
    // QDialog turns Return into a click on a default or auto-default button. eventFilter passes
    // Return on after using it as a pick, so with such a button the same key press would also
    // trigger OK, Reset or Cancel.
    for (QPushButton *button : { okBtn, resetBtn, cancelBtn }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // The expression language writes "or" as ||, so the text field has to accept the pipe
    // character.
    setAllowPipe(exprVal, true);
    editMenu = new VXeditMenu(this, false, false);
    editMenu->attachWidget(exprVal);

    // These are starting proportions taken from the size hint, which the splitters scale to the
    // space they really get. A hint 500 wide and 400 high gives 350 and 150 across, and 200, 100
    // and 100 down.
    const QSize hint = varFm->sizeHint();
    varSplitter->setSizes({ hint.width() * 70 / 100, hint.width() * 30 / 100 });
    symSplitter->setSizes({ hint.height() / 2, hint.height() / 4, hint.height() / 4 });

    const bool plain = look == PickLook::Plain;
    setUpTable(fldTbl, 4, true);
    fldTbl->setHorizontalHeaderLabels({ tr("Field"), tr("Name"), tr("Description"), tr("Type") });
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->horizontalHeader()->setHighlightSections(false);
    fldTbl->horizontalHeader()->setSectionsClickable(false);
    fldTbl->setShowGrid(true);

    setUpTable(symTbl, 2, false);
    symTbl->setHorizontalHeaderLabels({ QStringLiteral("SYM"), QStringLiteral("Desc") });
    symTbl->setShowGrid(!plain);
    fixedRowHeights(symTbl);
    for (const Symbol &s : symbols)
        appendRow(symTbl, { QString::fromLatin1(s.symbol), *s.desc ? tr(s.desc) : QString() });

    setUpTable(codeTbl, 2, false);
    if (plain) {
        // Until a field's codes size it, the empty table must not need scrolling.
        codeTbl->horizontalHeader()->setDefaultSectionSize(50);
    }
    codeTbl->setHorizontalHeaderLabels({ QStringLiteral("CCC"), QStringLiteral("LBL") });
    codeTbl->setShowGrid(!plain);
    if (plain)
        fixedRowHeights(codeTbl);

    setUpTable(funcTbl, 2, false);
    funcTbl->setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Desc") });
    funcTbl->setShowGrid(!plain);
    fixedRowHeights(funcTbl);
    for (const Function &f : functions)
        appendRow(funcTbl, { QString::fromLatin1(f.name), QString::fromLatin1(f.hint) }, tr(f.help));

    // These two lists are complete now, so they are sized once. The first row is made current so
    // that Space or Return has something to pick as soon as the table gets the focus.
    for (QTableWidget *t : { symTbl, funcTbl }) {
        t->resizeColumnsToContents();
        t->horizontalHeader()->setStretchLastSection(true);
        t->setCurrentCell(0, 0);
    }
    // itemClicked covers the mouse only; the filter adds the keyboard way of picking.
    for (QTableWidget *t : { fldTbl, symTbl, codeTbl, funcTbl })
        t->installEventFilter(this);

    connect(okBtn, &QPushButton::clicked, this, &ExprEditor::slotOk);
    connect(resetBtn, &QPushButton::clicked, this, &ExprEditor::slotReset);
    connect(cancelBtn, &QPushButton::clicked, this, &ExprEditor::slotCancel);
    // itemClicked also fires on a row that is already selected, so the same entry can be appended
    // twice in a row. A selection signal would miss the second click.
    connect(fldTbl, &QTableWidget::itemClicked, this, &ExprEditor::slotSetVariable);
    connect(symTbl, &QTableWidget::itemClicked, this, &ExprEditor::slotSetSymbol);
    connect(codeTbl, &QTableWidget::itemClicked, this, &ExprEditor::slotSetCode);
    connect(funcTbl, &QTableWidget::itemClicked, this, &ExprEditor::slotSetFunction);
    // slotPopulateCodes is pure virtual in this class and must not run before the derived object
    // exists. The field table is still empty during construction, so nothing here changes its
    // selection.
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &ExprEditor::slotPopulateCodes);
    connect(exprVal, &QWidget::customContextMenuRequested, this, &ExprEditor::slotCustomContextMenuRequested);
}

// The row is inserted first because setItem needs an existing row. Cells fill the columns from the
// left, so the list should not be longer than the table's column count.
void ExprEditor::appendRow(QTableWidget *table, const QStringList &cells, const QString &toolTip)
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

// Several types share a word: string and text both read "string", and a combo reads like a choice.
// The labels flag matters only for choice, combo and check.
QString ExprEditor::typeText(EDC_FieldType type, bool labels)
{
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

// setPlainText leaves the cursor at the start, so it is moved to the end for the user to go on
// typing. The text is shown as given; getExpression does the tidying.
void ExprEditor::setExpression(const QString &text)
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->setPlainText(text);
    exprVal->moveCursor(QTextCursor::End);
}

// Line breaks and runs of white space become single spaces and the ends are trimmed. Text typed as
// "$(AGE)  >" with "5" on the next line comes back as "$(AGE) > 5".
QString ExprEditor::getExpression() const
{
    return exprVal->toPlainText().simplified();
}

// Dropping the selection can emit itemSelectionChanged while the old row is still current, and
// slotPopulateCodes then runs. A caller that wants both tables empty therefore clears the code
// table after this one. Rows go from the last upward so that the remaining indexes stay valid, and
// the column headers survive.
void ExprEditor::clearFieldTable()
{
    fldTbl->clearSelection();
    for (int row = fldTbl->rowCount() - 1; row >= 0; --row)
        fldTbl->removeRow(row);
}

void ExprEditor::clearCodeTable()
{
    codeTbl->clearSelection();
    for (int row = codeTbl->rowCount() - 1; row >= 0; --row)
        codeTbl->removeRow(row);
}

// Call this after the last row is in, since the widths come from the contents. Selecting the first
// row triggers slotPopulateCodes, so the codes of the first field appear without a click. An empty
// table is left alone.
void ExprEditor::fitFieldTable()
{
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        fldTbl->horizontalHeader()->setStretchLastSection(true);
        fldTbl->setCurrentCell(0, 0);
    }
}

void ExprEditor::fitCodeTable()
{
    if (codeTbl->rowCount() > 0) {
        codeTbl->resizeColumnsToContents();
        codeTbl->horizontalHeader()->setStretchLastSection(true);
        // The ruled look does not give this table a default height of 16 in the constructor, so
        // each row is set here for both looks.
        for (int r = 0; r < codeTbl->rowCount(); ++r)
            codeTbl->setRowHeight(r, 16);
        codeTbl->setCurrentCell(0, 0);
    }
}

// The piece goes to the end wherever the cursor was, with one space before it unless the text is
// empty: "$(AGE) " plus "==" gives "$(AGE) ==". Replacing the whole text also discards the field's
// undo history. The focus moves to the text so that the user can type on after a pick.
void ExprEditor::appendPiece(const QString &piece)
{
    QString text = exprVal->toPlainText().trimmed().simplified();
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += piece;
    exprVal->setPlainText(text);
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->moveCursor(QTextCursor::End);
}

// Column 1 holds the variable name, so a row named AGE appends "$(AGE)". With no current row,
// currentRow() is -1 and nothing is added.
void ExprEditor::slotSetVariable()
{
    const int row = fldTbl->currentRow();
    if (row >= 0 && fldTbl->item(row, 1))
        appendPiece(QStringLiteral("$(") + fldTbl->item(row, 1)->text() + QLatin1Char(')'));
}

void ExprEditor::slotSetSymbol()
{
    const int row = symTbl->currentRow();
    if (row >= 0 && symTbl->item(row, 0))
        appendPiece(symTbl->item(row, 0)->text());
}

// For a row with code 1 and label Male this appends 1, or "Male" with the quotes when
// codesAsLabels() is true. A missing label cell gives an empty pair of quotes.
void ExprEditor::slotSetCode()
{
    const int row = codeTbl->currentRow();
    if (row < 0 || !codeTbl->item(row, 0))
        return;
    if (codesAsLabels()) {
        const QTableWidgetItem *label = codeTbl->item(row, 1);
        appendPiece(QLatin1Char('"') + (label ? label->text() : QString()) + QLatin1Char('"'));
    } else {
        appendPiece(codeTbl->item(row, 0)->text());
    }
}

// Most names go in with an open parenthesis, such as "concat(", for the user to type the arguments
// and close it. today takes no arguments and is inserted complete.
void ExprEditor::slotSetFunction()
{
    const int row = funcTbl->currentRow();
    if (row < 0 || !funcTbl->item(row, 0))
        return;
    const QString name = funcTbl->item(row, 0)->text();
    appendPiece(name == QLatin1String("today") ? QStringLiteral("today( )") : name + QLatin1Char('('));
}

// Accepts without looking at the text, so an empty expression also ends in OK.
void ExprEditor::slotOk()
{
    accept();
}

// Empties the text only; the tables and the selected field stay as they are.
void ExprEditor::slotReset()
{
    exprVal->setFocus(Qt::OtherFocusReason);
    exprVal->clear();
}

void ExprEditor::slotCancel()
{
    reject();
}

// The signal's position is relative to the widget and this slot does not take it, so the menu
// opens at the global cursor position.
void ExprEditor::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}

// The key press is not consumed: after the pick it goes to the base class and on to the table.
// Only presses count, so releasing the key does not append a second time.
bool ExprEditor::eventFilter(QObject *watched, QEvent *event)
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

// With a queued answer the dialog is not shown and no accepted or rejected signal is sent.
// setResult keeps result() in step with the returned value, and the title and expression are
// handed to ModalSeam.
int ExprEditor::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(seamName, &answer)) {
        ModalSeam::noteShown(seamName, windowTitle(), getExpression());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
