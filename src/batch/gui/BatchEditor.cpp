#include "batch/gui/BatchEditor.h"

#include "batch/gui/CtlHighlight.h"
#include "util/ScreenFonts.h"
#include "widgets/VXcodeEditor.h"
#include "widgets/ZoomKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

int BatchEditor::zm_actual_sz = 0;

namespace {

constexpr int zoomSteps = 6;

} // namespace

BatchEditor::BatchEditor(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    saveUnchanged = false;

    auto *lay = new QVBoxLayout(editorFm);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    zm_actual_sz = QApplication::font().pointSize();
    editor = new VXcodeEditor(editorFm);
    QSizePolicy policy = editor->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    editor->setSizePolicy(policy);
    editor->setFont(courierOrFixedFont(zm_actual_sz));
    editor->setWordWrapMode(QTextOption::WordWrap);
    lay->addWidget(editor);

    highlighter = new CtlHighlight(editor->document());

    QPalette pal = msgLbl->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(pal);

    okBtn->setEnabled(false);
    saveBtn->setEnabled(false);
    setUpZoomButtons(this, zoomOBtn, zoomABtn, zoomIBtn);
    connect(okBtn, &QPushButton::clicked, this, &BatchEditor::slotOK);
    connect(saveBtn, &QPushButton::clicked, this, &BatchEditor::slotSave);
    connect(cancelBtn, &QPushButton::clicked, this, &BatchEditor::slotCancel);
    connect(editor, &QPlainTextEdit::textChanged, this, &BatchEditor::slotEnableOK);

    editor->installEventFilter(this);
}

BatchEditor::~BatchEditor() = default;

void BatchEditor::setControl(const QString &text, bool unchangedSaves)
{
    controlText = text;
    saveUnchanged = unchangedSaves;
    editor->setPlainText(text);
    okBtn->setEnabled(false);
    saveBtn->setEnabled(unchangedSaves && !text.isEmpty());
    msgLbl->clear();
}

void BatchEditor::setMessage(const QString &message)
{
    msgLbl->setText(message);
    okBtn->setEnabled(false);
    saveBtn->setEnabled(false);
}

void BatchEditor::setEnableSave(bool enable)
{
    saveBtn->setEnabled(enable);
}

void BatchEditor::slotOK()
{
    emit ControlChanged(editor->toPlainText(), false);
}

void BatchEditor::slotSave()
{
    emit ControlChanged(editor->toPlainText(), true);
    okBtn->setEnabled(false);
}

void BatchEditor::slotCancel()
{
    reject();
}

void BatchEditor::slotEnableOK()
{
    const QString t = editor->toPlainText();
    const bool changed = t != controlText;
    okBtn->setEnabled(!t.isEmpty() && changed);
    saveBtn->setEnabled(!t.isEmpty() && (changed || saveUnchanged));
    msgLbl->clear();
}

void BatchEditor::zoomTo(int n, bool change)
{
    if (change) {
        QFont font = editor->font();
        font.setPointSize(n);
        editor->setFont(font);
    }
    zoomIBtn->setEnabled(n < zm_actual_sz + zoomSteps);
    zoomABtn->setEnabled(n != zm_actual_sz);
    zoomOBtn->setEnabled(n > zm_actual_sz - zoomSteps);
}

void BatchEditor::slotZoomIn()
{
    const int n = editor->font().pointSize() + 1;
    zoomTo(n, n <= zm_actual_sz + zoomSteps);
}

void BatchEditor::slotZoomOut()
{
    const int n = editor->font().pointSize() - 1;
    zoomTo(n, n >= zm_actual_sz - zoomSteps);
}

void BatchEditor::slotZoomActual()
{
    zoomTo(zm_actual_sz, editor->font().pointSize() != zm_actual_sz);
}

bool BatchEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor && zoomByKey(event, this))
        return true;
    return QDialog::eventFilter(watched, event);
}
