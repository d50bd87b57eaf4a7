#include "qc/gui/QcListPainter.h"

#include <QPixmap>
#include <QProgressDialog>

QcListPainter::QcListPainter(const Texts &t, QObject *parent)
    : QObject(parent)
    , printer(QPrinter::ScreenResolution)
    , textFlags(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces)
    , patientHeader(t.patientHeader)
    , visitPlateHeader(t.visitPlateHeader)
    , lastHeader(t.lastHeader)
    , texts(t)
{ }

QcListPainter::~QcListPainter()
{
    delete progress;
}

void QcListPainter::setOptions(bool l, bool s)
{
    landscape = l;
    lineSeparated = s;
}
void QcListPainter::setPrintIcon(bool on, int size)
{
    printIcon = on;
    iconWidth = on ? size : 0;
}
void QcListPainter::setMaxPatientId(long long id)
{
    maxPatientId = id;
}
void QcListPainter::setVisitPlateWidth(int width)
{
    visitPlateWidth = width;
}
void QcListPainter::setTitle(const QString &t)
{
    title = t;
}
void QcListPainter::setHeader(const QString &p, const QString &v, const QString &l)
{
    patientHeader = p;
    visitPlateHeader = v;
    lastHeader = l;
}
void QcListPainter::setPdfFileName(const QString &name)
{
    pdfFileName = name;
    pdfOutput = !name.isEmpty();
}
bool QcListPainter::startPrint(int)
{
    return false;
}
void QcListPainter::doPrint(const QPixmap &, const QString &, const QString &, const QString &) { }
void QcListPainter::nextPage() { }
void QcListPainter::endPrint() { }
void QcListPainter::slotPrintAborted()
{
    endPrint();
}
void QcListPainter::setupPosition() { }
void QcListPainter::getFontSize() { }
void QcListPainter::drawTitle() { }
void QcListPainter::drawHeader() { }
void QcListPainter::drawLine(bool) { }
void QcListPainter::drawStatusIcon(const QPixmap &) { }
void QcListPainter::drawFooter(bool) { }
void QcListPainter::drawPatientId(const QString &) { }
void QcListPainter::drawVisitPlate(const QString &) { }
void QcListPainter::drawLastCell(const QString &) { }
void QcListPainter::drawEndOfList() { }
