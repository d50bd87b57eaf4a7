/*
 * Keeps a combo box of problem codes in step with two parallel lists, where codeList holds at each
 * position the code of the label in labelList. The setters refill or restrict the box with its
 * signals blocked, so their changes don't reach slotProbCodeChanged; getProbCode therefore looks
 * up the shown text again. A code outside the lists gets an extra entry in row 0, which shifts the
 * listed rows down by one. The event filter on the popup's list keeps greyed rows from being
 * clicked.
 */
#include "qc/gui/QcProbBox.h"

#include "qc/codes/QcProbMap.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

constexpr int minItemHeight = 16;

} // namespace

QcProbBox::QcProbBox(QWidget *parent)
    : QComboBox(parent)
    , view(new QListWidget(this))
{
    // The combo box takes the list widget's own model before the view: setView puts the combo
    // box's model on the view, and a QListWidget can't work with another one.
    setModel(view->model());
    setView(view);
    setMaxVisibleItems(20);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(this, &QComboBox::currentTextChanged, this, &QcProbBox::slotProbCodeChanged);
}

void QcProbBox::setQcProbMap(QcProbMap *map)
{
    probMap = map;
    setKey(0, 0, 0);
}

void QcProbBox::clearItems()
{
    clear();
    codeList.clear();
    labelList.clear();
    extraItem = false;
    wholeList = false;
    defaultCode = 0;
    currentCode = 0;
}

void QcProbBox::raiseSizeHint(int row)
{
    if (QListWidgetItem *item = view->item(row)) {
        QSize hint = item->sizeHint();
        if (hint.height() < minItemHeight) {
            // An item takes only a valid size hint, so it gets its text's
            // width with the height.
            if (hint.width() < 0)
                hint.setWidth(view->fontMetrics().horizontalAdvance(item->text()) + 8);
            hint.setHeight(minItemHeight);
            item->setSizeHint(hint);
        }
    }
}

void QcProbBox::fillItems(const QStringList &labels)
{
    addItems(labels);
    for (int i = 0; i < count(); ++i) {
        raiseSizeHint(i);
        setEnabled(i, true);
    }
}

QString QcProbBox::undefinedLabel(int code) const
{
    return QStringLiteral("%1 %2").arg(tr("QC Problem Code"), QString::number(code));
}

void QcProbBox::setKey(unsigned long long patient, unsigned int visit, unsigned int plate)
{
    // A filled box whose key is set again stays as it is, with the current choice; an empty box is
    // filled whatever the key.
    if (count() > 0 && patient == keyPatient && visit == keyVisit && plate == keyPlate)
        return;
    const QSignalBlocker block(this);
    // Every key lists the same field-level codes: a box that still lists
    // them all, each pickable, is only brought back to its first entry rather
    // than filled again (filling measures every label).
    if (wholeList && !extraItem && probMap && count() == labelList.size()) {
        const QList<int> codes = probMap->getSortedCodeList(false);
        if (codes == codeList && probMap->getSortedLabelList(false) == labelList) {
            keyPatient = patient;
            keyVisit = visit;
            keyPlate = plate;
            defaultCode = 0;
            currentCode = 0;
            setCurrentIndex(0);
            return;
        }
    }
    clearItems();
    keyPatient = patient;
    keyVisit = visit;
    keyPlate = plate;
    if (!probMap)
        return;
    codeList = probMap->getSortedCodeList(false);
    labelList = probMap->getSortedLabelList(false);
    fillItems(labelList);
    setCurrentIndex(0);
    wholeList = true;
}

void QcProbBox::setShowProbList(const QList<int> &codes)
{
    const QSignalBlocker block(this);
    clearItems();
    if (!probMap)
        return;
    codeList = codes;
    for (int code : codes)
        labelList << (probMap->isDefined(code) ? probMap->getLabel(code) : undefinedLabel(code));
    fillItems(labelList);
    if (!codes.isEmpty())
        setCurrentIndex(0);
}

void QcProbBox::setEnableProbList(const QList<int> &codes)
{
    const QSignalBlocker block(this);
    // Ends the shortcut in setKey, so that the next different key fills the box anew with every
    // entry pickable.
    wholeList = false;
    // The extra top entry shifts the listed items down by one.
    const int offset = extraItem ? 1 : 0;
    int firstEnabled = -1;
    // With codes 3, 5 and 8 listed below an extra entry, enabling 5 and 8 greys row 1, leaves rows
    // 2 and 3 pickable and selects row 2. The extra entry isn't touched. If no listed code is
    // enabled, the selection stays.
    for (int i = 0; i < codeList.size(); ++i) {
        const bool on = codes.contains(codeList.at(i));
        setEnabled(i + offset, on);
        if (on && firstEnabled < 0)
            firstEnabled = i + offset;
    }
    if (firstEnabled >= 0)
        setCurrentIndex(firstEnabled);
}

void QcProbBox::setEnabled(int index, bool enabled)
{
    QListWidgetItem *item = view->item(index);
    if (!item)
        return;
    if (!enabled)
        wholeList = false;
    item->setForeground(QBrush(enabled ? QColor(Qt::black) : QColor(Qt::lightGray), Qt::SolidPattern));
    item->setFlags(enabled ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void QcProbBox::setCurrentIndex(int index)
{
    // An index out of range changes nothing, so -1 doesn't empty the selection here as it does in
    // QComboBox.
    if (index < 0 || index >= count())
        return;
    auto enabled = [this](int row) {
        const QListWidgetItem *item = view->item(row);
        return item && (item->flags() & Qt::ItemIsEnabled);
    };
    for (int i = index; i < count(); ++i) {
        if (enabled(i)) {
            QComboBox::setCurrentIndex(i);
            return;
        }
    }
    for (int i = index - 1; i >= 0; --i) {
        if (enabled(i)) {
            QComboBox::setCurrentIndex(i);
            return;
        }
    }
}

void QcProbBox::setProbCode(int code)
{
    const QSignalBlocker block(this);
    // The old extra entry goes first, so that rows and positions in codeList agree again and the
    // position found below can serve as the row.
    if (extraItem) {
        removeItem(0);
        extraItem = false;
    }
    if (probMap) {
        QString extra;
        if (probMap->isDefined(code)) {
            const int at = codeList.indexOf(code);
            if (at >= 0)
                setCurrentIndex(at);
            else
                extra = probMap->getLabel(code);
        } else {
            extra = undefinedLabel(code);
        }
        if (!extra.isEmpty()) {
            insertItem(0, extra);
            setEnabled(0, true);
            extraItem = true;
            setCurrentIndex(0);
            raiseSizeHint(0);
        }
    }
    // While the extra entry is shown its text isn't in labelList, and slotProbCodeChanged falls
    // back on defaultCode. This gives the right code when the user picks another entry and then
    // returns to the extra one.
    defaultCode = code;
    currentCode = code;
}

int QcProbBox::getProbCode()
{
    if (count() == 0)
        return currentCode;
    const int at = labelList.indexOf(currentText());
    // The extra top entry names a code the lists don't hold: its code is the
    // one last set.
    if (at >= 0)
        currentCode = codeList.at(at);
    return currentCode;
}

void QcProbBox::slotProbCodeChanged(const QString &text)
{
    const int at = labelList.indexOf(text);
    currentCode = at >= 0 ? codeList.at(at) : defaultCode;
}

bool QcProbBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view && watched != view->viewport())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // itemAt expects viewport coordinates, so a position reported by the view itself is mapped
        // first.
        const QPoint at = watched == view ? view->viewport()->mapFrom(view, mouse->position().toPoint())
                                          : mouse->position().toPoint();
        const QListWidgetItem *item = view->itemAt(at);
        // Swallowing the event over a greyed row or empty space keeps the popup from picking an
        // entry or closing there.
        if (!item || !(item->flags() & Qt::ItemIsEnabled))
            return true;
        break;
    }
    // The current row is tinted when the popup opens, and hiding it turns all rows white again, so
    // no tint is left on a row that is no longer current.
    case QEvent::Show:
        if (QListWidgetItem *item = view->item(currentIndex()))
            item->setBackground(QBrush(QColor(196, 225, 255), Qt::SolidPattern));
        break;
    case QEvent::Hide:
        for (int i = 0; i < view->count(); ++i)
            view->item(i)->setBackground(QBrush(Qt::white, Qt::SolidPattern));
        break;
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}
