#include "qc/gui/QcListPrintOptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>

QcListPrintOptions::QcListPrintOptions(const Widgets &widgets, const char *ctx, const char *print, const char *pdf)
    : w(widgets)
    , context(ctx)
    , printSuffix(print)
    , pdfSuffix(pdf)
{ }

QString QcListPrintOptions::tr(const char *text) const
{
    return QCoreApplication::translate(context, text);
}
void QcListPrintOptions::setMode(int m)
{
    printMode = m;
}
void QcListPrintOptions::setPdfFileName(const QString &) { }
QString QcListPrintOptions::getPdfFileName() const
{
    return QString();
}
void QcListPrintOptions::setDefaultTitle(const QString &t)
{
    w.titleName->setPlainText(t);
}
QString QcListPrintOptions::getTitleName() const
{
    return w.titleName->toPlainText();
}
bool QcListPrintOptions::isPrintIcon() const
{
    return w.iconChk->isChecked();
}
bool QcListPrintOptions::isLineSeparated() const
{
    return w.lineChk->isChecked();
}
bool QcListPrintOptions::isLandscape() const
{
    return w.paperChk->isChecked();
}
void QcListPrintOptions::enableOK() { }
void QcListPrintOptions::fileChanged() { }
void QcListPrintOptions::chooseFile() { }
void QcListPrintOptions::cancel() { }
bool QcListPrintOptions::ok()
{
    return true;
}
