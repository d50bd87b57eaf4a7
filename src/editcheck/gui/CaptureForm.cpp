/*
 * Runs a modal prompt of up to ten labelled text rows, set up from one '|'-separated specification
 * and read back as one '|'-separated answer. setFields() comes first, and exec() should follow
 * only when it returned an empty text; getResult() then reads the rows. fieldCount ties them
 * together: rows below it are in use, the others hidden. An event filter on the rows keeps the
 * separator from being typed and moves the edit menu to the focused row.
 */
#include "editcheck/gui/CaptureForm.h"

#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int MaxFields = 10;
constexpr int MaxLength = 2000;
} // namespace

CaptureForm::CaptureForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - vxcapture"));
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(val0);
    // The two lists run in parallel, index i in both being one row; setFields() counts on
    // MaxFields entries in each.
    labels = { lbl0, lbl1, lbl2, lbl3, lbl4, lbl5, lbl6, lbl7, lbl8, lbl9 };
    edits = { val0, val1, val2, val3, val4, val5, val6, val7, val8, val9 };
    for (QLineEdit *e : edits) {
        e->installEventFilter(this);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, &CaptureForm::slotCustomContextMenuRequested);
    }
    connect(okBtn, &QPushButton::clicked, this, &CaptureForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &CaptureForm::slotCancel);
}

CaptureForm::~CaptureForm() = default;

QString CaptureForm::setFields(const QString &prompt, const QString &fieldSpec, const QString &defaults)
{
    const QString spec = fieldSpec.trimmed();
    if (spec.isEmpty() || spec.startsWith(QLatin1Char('|')))
        return tr("invalid fields specification.");
    fieldCount = 0;
    const QStringList parts = spec.split(QLatin1Char('|'));
    // Names and lengths alternate: Name|20|City limits Name to 20 characters and City, which has
    // no length, to 2000. A length that is no number or out of range also gives 2000. Name|20|
    // ends in an empty second name and is refused.
    for (int i = 0; i < parts.size(); i += 2) {
        if (fieldCount == MaxFields)
            return tr("Too many fields specified.");
        QLineEdit *edit = edits.at(fieldCount);
        edit->clear();
        const QString &name = parts.at(i);
        if (name.isEmpty())
            return tr("Field #%1 name not specified.").arg(fieldCount + 1);
        labels.at(fieldCount)->setText(leftWhole(name, 32));
        const int length = i + 1 < parts.size() ? parts.at(i + 1).trimmed().toInt() : 0;
        const int max = length >= 1 && length <= MaxLength ? length : MaxLength;
        edit->setMaxLength(max);
        edit->setToolTip(tr("Maximum %1 characters").arg(max));
        labels.at(fieldCount)->show();
        edit->show();
        ++fieldCount;
    }
    for (int j = fieldCount; j < MaxFields; ++j) {
        labels.at(j)->hide();
        edits.at(j)->hide();
    }
    if (!defaults.isEmpty()) {
        const QStringList values = defaults.split(QLatin1Char('|'));
        // A missing or empty default leaves its row blank; a longer one is cut to the limit set
        // above.
        for (int j = 0; j < fieldCount && j < values.size(); ++j) {
            if (!values.at(j).isEmpty())
                edits.at(j)->setText(leftWhole(values.at(j), edits.at(j)->maxLength()));
        }
    }
    titleLbl->setText(prompt.isEmpty() ? tr("Please enter the following values:") : prompt);
    val0->setFocus();
    return QString();
}

QString CaptureForm::getResult() const
{
    if (result() != QDialog::Accepted)
        return QString();
    // Empty rows keep their place: three rows with only Ann in the first give Ann||.
    QStringList values;
    for (int i = 0; i < fieldCount; ++i)
        values << edits.at(i)->text().trimmed();
    return values.join(QLatin1Char('|'));
}

int CaptureForm::exec()
{
    if (lastPos.x() != -1 && lastPos.y() != -1)
        smartMove(this, lastPos, size());
    int answer = 0;
    // A prepared answer ends the call without opening the dialog. It must still be stored with
    // setResult(), because getResult() goes by result().
    if (ModalSeam::takeNextAnswer(QStringLiteral("CaptureForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("CaptureForm"), windowTitle(), titleLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void CaptureForm::slotOk()
{
    // Taken before the dialog closes, so that the next exec() can open at the same place.
    lastPos = mapToGlobal(QPoint(0, 0));
    accept();
}

void CaptureForm::slotCancel()
{
    lastPos = mapToGlobal(QPoint(0, 0));
    reject();
}

void CaptureForm::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}

void CaptureForm::showEvent(QShowEvent *e)
{
    // The dialog fits the rows in use whenever it opens.
    setMinimumSize(400, sizeHint().height());
    resize(width(), minimumHeight());
    QDialog::showEvent(e);
}

bool CaptureForm::eventFilter(QObject *watched, QEvent *e)
{
    // The focus event still goes on to the field, but a key press whose text holds '|' is
    // swallowed, since getResult() joins the values with that character.
    if (e->type() == QEvent::FocusIn && (qobject_cast<QLineEdit *>(watched) || watched->inherits("QTextEdit"))) {
        editMenu->attachWidget(static_cast<QWidget *>(watched));
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->text().contains(QLatin1Char('|'))) {
        systemBeep();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
