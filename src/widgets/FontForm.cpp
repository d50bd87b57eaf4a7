/*
 * Lets the user pick a family and a point size and redraws the preview on each change. setFonts()
 * stores both family lists and fills the box from one of them, so it has to run before
 * setDefaultFont(), which searches that box. The check box swaps the lists through
 * slotShowAllFonts(), which hands the old choice back to setDefaultFont(). getFont() builds its
 * answer from the two boxes' current texts.
 */
#include "widgets/FontForm.h"

#include "widgets/ModalSeam.h"

#include <QAbstractItemView>

FontForm::FontForm(QWidget *parent)
    : QDialog(parent)
    , autoShowAll(true)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    sizeBox->addItems({ QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
        QStringLiteral("18") });
    // Chosen before the connections below are made, so this first selection does not run
    // slotFontChanged().
    sizeBox->setCurrentIndex(sizeBox->findText(QStringLiteral("12")));
    preview->setHtml(QStringLiteral("Welcome to use Ostrella!<br>\u6b22\u8fce\u4f7f\u7528Ostrella!"));
    connect(okBtn, &QPushButton::clicked, this, &FontForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &FontForm::slotCancel);
    connect(fontBox, &QComboBox::currentTextChanged, this, &FontForm::slotFontChanged);
    connect(sizeBox, &QComboBox::currentTextChanged, this, &FontForm::slotFontChanged);
    connect(allCk, &QCheckBox::toggled, this, &FontForm::slotShowAllFonts);
}

void FontForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("FontForm"), answer);
}

int FontForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FontForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("FontForm"), windowTitle(), fontBox->currentText());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void FontForm::slotOk()
{
    accept();
}

void FontForm::slotCancel()
{
    reject();
}

QFont FontForm::getFont() const
{
    QFont font(fontBox->currentText());
    // A text that is no number gives 0, and the font then keeps its default size.
    const int size = sizeBox->currentText().toInt(nullptr, 10);
    if (size > 0)
        font.setPointSize(size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

void FontForm::slotFontChanged()
{
    preview->setFont(getFont());
}

void FontForm::fillFamilies(const QStringList &families)
{
    QStringList seen;
    for (const QString &family : families) {
        if (seen.contains(family))
            continue;
        seen.append(family);
        fontBox->addItem(family);
    }
}

void FontForm::setFonts(const QStringList &all, const QStringList &preferred)
{
    allFonts = all;
    fonts = preferred;
    fontBox->clear();
    // With no preferred families the full list is the one choice, so the check box is ticked and
    // hidden. Its signals are blocked because toggled would run slotShowAllFonts() and fill the
    // box a first time.
    if (fonts.isEmpty()) {
        allCk->blockSignals(true);
        allCk->setChecked(true);
        allCk->blockSignals(false);
        allCk->hide();
    } else {
        allCk->show();
    }
    fillFamilies(allCk->isChecked() ? allFonts : fonts);
    if (fontBox->count() > 0)
        fontBox->setCurrentIndex(0);
}

void FontForm::setDefaultFont(const QString &family, int pointSize)
{
    int at = fontBox->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const bool found = at >= 0;
    if (found)
        fontBox->setCurrentIndex(at);
    const int size = sizeBox->findText(QString::number(pointSize), Qt::MatchExactly);
    if (size >= 0)
        sizeBox->setCurrentIndex(size);
    // A family missing from the short list but known to the full one switches the dialog to the
    // full list and is looked up again. A family in neither list leaves the selection alone, as
    // does a size that is not offered, such as 13.
    if (!found && autoShowAll && allFonts.contains(family)) {
        allCk->blockSignals(true);
        allCk->setChecked(true);
        allCk->blockSignals(false);
        fontBox->clear();
        fillFamilies(allFonts);
        at = fontBox->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            fontBox->setCurrentIndex(at);
    }
    preview->setFont(getFont());
}

void FontForm::slotShowAllFonts()
{
    // Read before the box is cleared, since getFont() takes the family from the box's current
    // text.
    const QFont current = getFont();
    int pointSize = current.pointSize();
    fontBox->clear();
    if (allCk->isChecked()) {
        fillFamilies(allFonts);
    } else {
        fillFamilies(fonts);
        if (fontBox->count() > 0)
            fontBox->view()->setMinimumHeight(fontBox->count() * fontBox->view()->sizeHintForRow(0));
        // The old family is not in the short list, so the size falls back to 12 along with it.
        if (!fonts.contains(current.family())) {
            sizeBox->blockSignals(true);
            sizeBox->setCurrentIndex(sizeBox->findText(QStringLiteral("12")));
            sizeBox->blockSignals(false);
            pointSize = 12;
        }
    }
    // Without this guard, unticking the box while a family outside the short list is chosen would
    // make setDefaultFont() tick it again at once.
    autoShowAll = false;
    setDefaultFont(current.family(), pointSize);
    autoShowAll = true;
}

void FontForm::setPreviewText(const QString &text, bool rich)
{
    if (rich)
        preview->setHtml(text);
    else
        preview->setPlainText(text);
}
