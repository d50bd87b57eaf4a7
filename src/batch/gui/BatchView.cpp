#include "batch/gui/BatchView.h"

#include "batch/BatchLog.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QStackedWidget>

BatchView::BatchView(QWidget *parent)
    : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    canvasStack = new QStackedWidget(viewport());
    canvasStack->setFixedSize(864, 1100);
    canvasStack->setFocusPolicy(Qt::NoFocus);
    setWidget(canvasStack);
    setWidgetResizable(false);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(p);
}

BatchView::~BatchView()
{
    delete workCopy;
}

void BatchView::setStudy(Study *s)
{
    study = s;
    currentField = nullptr;
    EDC::setStudy(s);
    if (!resolver && s)
        resolver = makeResolver();
}

void BatchView::setBatchLog(BatchLog *log)
{
    runLog = log;
}

int BatchView::autoResolveQuery(FieldWidget *editor, const QString &text, int method)
{
    if (!editor || !record || record->count() == 0)
        return 0;
    const int position = editor->recordPosition();
    QC_record *q = position >= 0 ? record->getQC(unsigned(position), false) : nullptr;
    if (!q || q->status == 7)
        return 0;
    // A value change leaves questions, internal and pending queries and
    // problems other than missing or illegal values alone.
    if ((method == 3 || method == 4)
        && (q->type == 1 || q->usage == 2 || q->status == 0 || (q->problem != 1 && q->problem != 2)))
        return 0;
    resolve(editor, text, method);
    return 1;
}

void BatchView::slotNewQuery(QC_record *query)
{
    if (!query || !workCopy)
        return;
    QList<QC_record *> held;
    workCopy->getAllQCs(held);
    if (!held.contains(query))
        workCopy->addQC(query);
    autoResolve = false;
    changed = true;
    slotEvaluateField();
    autoResolve = true;
}

void BatchView::slotValueChanged(bool on)
{
    if (on)
        changed = true;
    slotEvaluateField();
}

void BatchView::slotEvaluateField()
{
    errorCount = queryCount = requiredCount = rejectedCount = 0;
    if (!canvas || !record || record->count() == 0)
        return;
    if (autoResolve && currentField)
        autoResolveQuery(currentField, QStringLiteral("Change to legal value"), 3);
    EDC::evaluateField(currentField, record);
}
