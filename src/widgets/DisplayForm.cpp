/*
 * Loads a text into one of two views, a text browser or an HTML view, and lets saving, printing,
 * widening and zooming follow the one in use. setText() makes the choice and records it in webMode
 * and hasPageBreaks, which the later steps read instead of examining the text again. Zoom goes by
 * which view is hidden, so hiding and showing must stay in step with webMode. The base size for
 * zoom is one static value that each constructor sets anew. The optional buttons stay hidden until
 * a caller asks for them, and isWebClient() decides which may appear and whether Print sends mail.
 */
#include "widgets/DisplayForm.h"

#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"
#include "widgets/WidgetServices.h"
#include "widgets/WinEvent.h"

#include "widgets/ZoomKeys.h"
#include "widgets/images/zoom_eq.xpm.h"
#include "widgets/images/zoom_in.xpm.h"
#include "widgets/images/zoom_out.xpm.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <utility>

// Base point size for zoom in both views, shared by all dialogs; 12 holds only until the first
// constructor stores the application font's size here.
int DisplayForm::zm_actual_sz = 12;

namespace {
// A pointSize of 0 or less leaves the font at its default size. QFontInfo describes the font
// really matched, so where the name resolves to a proportional one, the system's fixed font steps
// in at the same size; without that, columns made of spaces would not line up.
QFont courier(int pointSize)
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (!QFontInfo(font).fixedPitch()) {
        const int size = font.pointSize();
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(size);
    }
    return font;
}

QToolButton *zoomButton(QWidget *parent, const char *name, const char *const *xpm)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(16, 16));
    button->setIcon(QIcon(QPixmap(xpm)));
    return button;
}
} // namespace

DisplayForm::DisplayForm(QWidget *parent)
    : QDialog(parent)
    , hasPageBreaks(false)
    , webMode(false)
{
    setupUi(this);
    // Closing this dialog as the last visible window must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    zm_actual_sz = QApplication::font().pointSize();
    // Starts in text mode, matching webMode; zoom() picks its view by this hidden state.
    webFm->hide();
    auto *webLayout = new QVBoxLayout(webFm);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webLayout->setSpacing(0);
    webView = new VXhtmlView(webFm);
    webView->setObjectName(QStringLiteral("webView"));
    webView->setMouseTracking(true);
    webView->setFocusPolicy(Qt::StrongFocus);
    webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    webView->setOpenOutsideLinks(true);
    webLayout->addWidget(webView);

    auto *zoomLayout = new QHBoxLayout(zoomFm);
    zoomLayout->setSpacing(2);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomOutBtn = zoomButton(zoomFm, "zoomOut", zoom_out_xpm);
    zoomActualBtn = zoomButton(zoomFm, "zoomActual", zoom_eq_xpm);
    zoomInBtn = zoomButton(zoomFm, "zoomIn", zoom_in_xpm);
    zoomLayout->addWidget(zoomOutBtn);
    zoomLayout->addWidget(zoomActualBtn);
    zoomLayout->addWidget(zoomInBtn);
    // Both views start at the base size, so there is nothing to go back to yet.
    zoomActualBtn->setEnabled(false);
    connect(zoomOutBtn, &QToolButton::clicked, this, &DisplayForm::slotZoomOut);
    connect(zoomActualBtn, &QToolButton::clicked, this, &DisplayForm::slotZoomActual);
    connect(zoomInBtn, &QToolButton::clicked, this, &DisplayForm::slotZoomIn);

    // The web client's text browser follows no links; on the desktop it
    // shows plain text only.
    dispText->setOpenOutsideLinks(false);
    dispText->setLineWrapMode(QTextEdit::NoWrap);
    dispText->setFont(courier(zm_actual_sz));
    dispText->clear();

    saveBtn->hide();
    save2Btn->hide();
    printBtn->hide();
    landscapeCk->hide();

    connect(okBtn, &QPushButton::clicked, this, &DisplayForm::slotOk);
    connect(saveBtn, &QPushButton::clicked, this, &DisplayForm::slotSave);
    // Signal to signal: the dialog does nothing itself for the second Save, whoever opened it
    // connects to DoSave2.
    connect(save2Btn, &QPushButton::clicked, this, &DisplayForm::DoSave2);
    connect(printBtn, &QPushButton::clicked, this, &DisplayForm::slotPrint);
    // Connected after the clear() above, so only later changes of the text reach the slot.
    connect(dispText, &QTextEdit::textChanged, this, &DisplayForm::slotEnablePrint);

    // Keys go to the view with the focus before the dialog, so the zoom keys are watched on both
    // views as well as on the dialog.
    dispText->installEventFilter(this);
    installEventFilter(this);
    webView->installEventFilter(this);
}

void DisplayForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), answer);
}

// With an answer set by setNextAnswer() the dialog never opens: it notes its title and text, and
// sets result() to agree with the value returned.
int DisplayForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DisplayForm"), &answer)) {
        ModalSeam::noteShown(
            QStringLiteral("DisplayForm"), windowTitle(), webMode ? webView->toPlainText() : dispText->toPlainText());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

// Desktop HTML goes to webView; plain text, empty text and the web client's HTML go to dispText.
// For example, setText("<b>x</b>", false) sets webMode on the desktop but not in the web client.
void DisplayForm::setText(const QString &text, bool plain, bool wrap)
{
    // Must run while webMode still tells of the previous text: clear() empties the HTML view and
    // resets its zoom only in that mode.
    clear();
    webMode = false;
    // In the web client this is the only place that sets these states by the text, since
    // slotEnablePrint() returns at once there.
    printBtn->setEnabled(!text.isEmpty());
    saveBtn->setEnabled(!text.isEmpty());
    const bool html = !plain && !text.isEmpty();
    const bool web = isWebClient();
    if (html && !web) {
        dispText->hide();
        webFm->show();
        webView->setHtml(text);
        webMode = true;
        return;
    }
    webFm->hide();
    dispText->show();
    dispText->setLineWrapMode(html || wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (html) {
        dispText->setHtml(text);
        // HTML in the text browser prints as a formatted document, never line by line through
        // doPrint().
        hasPageBreaks = false;
    } else {
        dispText->setPlainText(text);
        // Character 12 is the form feed; one anywhere in the text sends printing through
        // doPrint().
        hasPageBreaks = text.contains(QChar(12));
    }
}

// The text view is emptied in both modes, the HTML view only when it is in use. The text view's
// zoom is kept, the HTML view's goes back to 1.
void DisplayForm::clear()
{
    dispText->clear();
    dispText->textCursor().clearSelection();
    if (webMode) {
        webView->setHtml(QStringLiteral("<HTML><BODY></BODY></HTML>"));
        webView->clearHistory();
        slotZoomActual();
    }
}

void DisplayForm::widenToText()
{
    QTextEdit *view = webMode ? static_cast<QTextEdit *>(webView) : static_cast<QTextEdit *>(dispText);
    // A window not shown yet lays out its frames only as it shows: lay them
    // out now, from the window down to the view, so that the view has its
    // size. Its viewport still follows only once the window shows.
    QList<QWidget *> frames;
    for (QWidget *w = view->parentWidget(); w && w != this; w = w->parentWidget())
        frames.prepend(w);
    frames.prepend(this);
    for (QWidget *w : std::as_const(frames)) {
        if (QLayout *l = w->layout()) {
            l->invalidate();
            l->activate();
        }
    }
    // Measuring sets text widths many times over, so it works on a copy and leaves the layout on
    // screen alone.
    std::unique_ptr<QTextDocument> doc(view->document()->clone());
    doc->setTextWidth(-1);
    // Laid out to a width, a document may come out a fraction taller with
    // no line broken more.
    const qreal unbrokenHeight = doc->size().height() + 1.0;
    // From here on, high is a width known to break no extra line and low the width at hand. If low
    // already suffices, the window stays as it is.
    int high = int(std::ceil(doc->size().width()));
    int low = view->maximumViewportSize().width();
    doc->setTextWidth(low);
    if (low >= high || doc->size().height() <= unbrokenHeight)
        return;
    // The least text width at which no line breaks more than with no limit.
    while (high - low > 1) {
        // Halving keeps low too narrow and high wide enough. From 300 and 700 the first try is
        // 500: if lines break there, low becomes 500, else high does. It ends with the two 1 apart
        // and high the answer.
        const int mid = (low + high) / 2;
        doc->setTextWidth(mid);
        if (doc->size().height() <= unbrokenHeight)
            high = mid;
        else
            low = mid;
    }
    // The window's own frames and margins around the text, and room for a
    // scroll bar should the text run long.
    const int around = width() - view->maximumViewportSize().width() + view->verticalScrollBar()->sizeHint().width();
    // With a window 640 wide, a viewport of 600 and a scroll bar of 16, around is 56, so a text of
    // 700 asks for 756. The screen caps that, and the window only ever grows.
    int wanted = high + around;
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where)
        wanted = qMin(wanted, where->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

// The landscape box depends on Print: without it the box is hidden whatever landscape says.
void DisplayForm::setShowPrint(bool print, bool landscape)
{
    if (!print) {
        printBtn->hide();
        landscapeCk->hide();
        return;
    }
    printBtn->setText(isWebClient() ? tr("&Email") : tr("&Print"));
    printBtn->show();
    landscapeCk->setVisible(landscape);
}

// An empty label keeps the button's present text. The web client never shows the button, even with
// show set.
void DisplayForm::setShowSave(bool show, const QString &label)
{
    if (!label.isEmpty())
        saveBtn->setText(label);
    saveBtn->setVisible(show && !isWebClient());
}

void DisplayForm::setShowSave2(bool show, const QString &label)
{
    if (!label.isEmpty())
        save2Btn->setText(label);
    save2Btn->setVisible(show && !isWebClient());
}

// Changes the text view only. Zoom limits still count from zm_actual_sz, so Zoom Actual returns to
// that size and not to this font's.
void DisplayForm::setDisplayFont(const QFont &font)
{
    dispText->setFont(font);
}

void DisplayForm::slotOk()
{
    accept();
}

void DisplayForm::slotEnablePrint()
{
    if (isWebClient())
        return;
    // In web mode dispText is empty although there is something to print, hence the test of
    // webMode first.
    const bool on = webMode || !dispText->toPlainText().isEmpty();
    printBtn->setEnabled(on);
    saveBtn->setEnabled(on);
}

void DisplayForm::slotSave()
{
    // Saves plain text as UTF-8 in both modes, so HTML loses its markup. An empty name means the
    // user cancelled.
    const QString caption = windowTitle() + tr(" - Save As Text");
    const QString name = getSaveFileName(this, caption, QString(), tr("Text Files (*.txt);;All Files (*)"));
    if (name.isEmpty())
        return;
    const QString text = webMode ? webView->toPlainText() : dispText->toPlainText();
    QString cause;
    if (OutputFile::save(name, text.toUtf8(), &cause))
        return;
    MesgForm message(this);
    message.setWindowTitle(caption);
    message.setIcon(QMessageBox::Critical);
    // The message is marked up, so the file name is escaped; a "&" or "<" in it would otherwise be
    // read as markup.
    message.setMesg(OutputFile::withCause(tr("Unable to write to file:<br>") + name.toHtmlEscaped(), cause), true);
    message.resize(message.sizeHint() + QSize(20, 20));
    message.exec();
}

// Does nothing here; a subclass overrides it to send the text when slotPrint() runs in the web
// client.
void DisplayForm::doEmail(bool) { }

void DisplayForm::slotPrint()
{
    // A box left checked but hidden by setShowPrint() does not count.
    const bool landscape = landscapeCk->isVisible() && landscapeCk->isChecked();
    if (isWebClient()) {
        doEmail(landscape);
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Plain text is placed from the edge of the paper, as doPrint() counts its own margins from
    // there; the HTML view keeps the printer's margins.
    printer.setFullPage(!webMode);
    WinEvent pump;
    pump.start(5000);
    if (!WidgetServices::instance().execPrintDialog(&printer, this, windowTitle() + tr(" - Print")))
        return;
    pump.stop();
    // Print to File: the file counts once it holds the whole text.
    PrintedFile file(printer);
    const bool printed = file.print([&] {
        if (webMode)
            webView->print(&printer);
        else if (hasPageBreaks)
            doPrint(&printer);
        else
            printDocumentSmall(*dispText->document(), printer);
    });
    if (!printed)
        MesgForm::critical(this, windowTitle() + tr(" - Print"), file.failureText());
}

// Prints one text block per line at a fixed 9 points, whatever the zoom on screen. A block with a
// form feed turns the page and is not drawn itself.
void DisplayForm::doPrint(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QFont font = courier(9);
    painter.setFont(font);
    const int h = painter.fontMetrics().boundingRect(QLatin1Char('P')).height();
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const int W = int(paper.width());
    const int H = int(paper.height());
    // On paper 800 wide, right is 749 and the text rectangle 700, which leaves 50 on either side.
    const int left = 50;
    const int right = W - 51;
    int y = 40;
    for (QTextBlock block = dispText->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.contains(QChar(12))) {
            printer->newPage();
            y = 40;
            continue;
        }
        if (text.isEmpty() && y == 40)
            continue;
        QRect drawn;
        painter.drawText(
            QRect(left, y, right - left + 1, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text, &drawn);
        y += drawn.height();
        // Turns the page when another line would reach into the bottom 40. With H 1000 and h 15, a
        // y of 945 still fits and 946 does not.
        if (y + h > H - 40) {
            printer->newPage();
            y = 40;
        }
    }
    painter.end();
}

void DisplayForm::applyWebZoom()
{
    QFont font = webView->font();
    // A base of 12 at zoom 1.5 gives 18 points; the floor of 1 keeps the size valid for Qt.
    font.setPointSizeF(qMax(1.0, zm_actual_sz * webZoom));
    webView->setFont(font);
}

void DisplayForm::zoom(Zoom step)
{
    // isHidden() rather than isVisible(), so zoom also works before the dialog itself is shown.
    if (!webFm->isHidden()) {
        if (step == Zoom::In && webZoom < 2)
            webZoom += 0.1;
        else if (step == Zoom::Out && webZoom > 0.5)
            webZoom -= 0.1;
        else if (step == Zoom::Actual && webZoom != 1)
            webZoom = 1;
        applyWebZoom();
        zoomInBtn->setEnabled(webZoom < 2);
        zoomOutBtn->setEnabled(webZoom > 0.5);
        // Steps of 0.1 are not exact in binary. The added 0.001 keeps a value just under 1, say
        // 0.9999999, from being cut to 99 and enabling the button.
        zoomActualBtn->setEnabled(int((webZoom + 0.001) * 100) != 100);
    }
    if (!dispText->isHidden()) {
        // The text view moves by whole points within 5 of the base: from 12 it runs from 7 to 17.
        // At 16, zooming in gives 17 and disables the button.
        const int s = dispText->font().pointSize();
        const int a = zm_actual_sz;
        int n = a;
        bool apply = false;
        if (step == Zoom::In) {
            n = s + 1;
            apply = n <= a + 5;
        } else if (step == Zoom::Out) {
            n = s - 1;
            apply = n >= a - 5;
        } else {
            n = a;
            apply = s != a;
        }
        if (apply) {
            QFont font = dispText->font();
            font.setPointSize(n);
            dispText->setFont(font);
        }
        zoomInBtn->setEnabled(n < a + 5);
        zoomOutBtn->setEnabled(n > a - 5);
        zoomActualBtn->setEnabled(n != a);
    }
}

void DisplayForm::slotZoomIn()
{
    zoom(Zoom::In);
}

void DisplayForm::slotZoomOut()
{
    zoom(Zoom::Out);
}

void DisplayForm::slotZoomActual()
{
    zoom(Zoom::Actual);
}

bool DisplayForm::eventFilter(QObject *watched, QEvent *event)
{
    // An event taken as a zoom key stops here, so the view does not act on it as well.
    if (zoomByKey(event, this))
        return true;
    return QDialog::eventFilter(watched, event);
}

void DisplayForm::wheelEvent(QWheelEvent *event)
{
    // Wheel turns stop here and never scroll the window behind.
    event->accept();
}
