#include "OstTest.h"
#include "ScreenTools.h"
#include "WhenModal.h"

#include "app/core/ExportTexts.h"
#include "dataview/PageViewShared.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/QuestionForm.h"
#include "widgets/ScreenFit.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

namespace {

const QRect setScreen(0, 0, 1600, 900);

// A plain text in a rich message, as the batch page puts its files' names.
QString asRich(const QString &plain)
{
    return QStringLiteral("<qt>") + plain.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

// The pixels of text in the picture: those darker than mid grey.
int inkOf(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    int ink = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            ink += line[x] < 128 ? 1 : 0;
    }
    return ink;
}

// The ink of the label's whole text drawn on one long line per line of the
// text, in the label's font: what the label shows when nothing is cut.
int wholeInkOf(const QLabel *label)
{
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    if (Qt::mightBeRichText(label->text()))
        doc.setHtml(label->text());
    else
        doc.setPlainText(label->text());
    doc.setTextWidth(-1);
    QImage picture(doc.size().toSize() + QSize(2, 2), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.end();
    return inkOf(picture);
}

// What keeps the user from the shown dialog's whole message or a button:
// its frame off the available part of the screen, a button outside the
// dialog, a text cut at its foot or at its side (less ink than the text
// has), a text that scrolls though the screen has room for more of it, or
// one that does not scroll to its end. Empty when all is in reach.
QString outOfReach(QDialog *d)
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (!area.contains(d->frameGeometry()))
        return QStringLiteral("the dialog %1 lies off the screen %2").arg(rectText(d->frameGeometry()), rectText(area));
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
        if (b->isVisible() && !d->rect().contains(QRect(b->mapTo(d, QPoint()), b->size())))
            return QStringLiteral("%1 lies outside the dialog").arg(b->text());
    }
    for (QLabel *label : d->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (name != QLatin1String("mesgLbl") && name != QLatin1String("infoLbl") && name != QLatin1String("askLbl"))
            continue;
        if (label->text().isEmpty())
            continue;
        const int whole = label->heightForWidth(label->width());
        QScrollArea *pane = nullptr;
        for (QWidget *up = label->parentWidget(); up && up != d && !pane; up = up->parentWidget())
            pane = qobject_cast<QScrollArea *>(up);
        QScrollBar *bar = pane ? pane->verticalScrollBar() : nullptr;
        if (bar && bar->isVisible()) {
            // Only a text the screen's height cannot hold scrolls.
            if (d->frameGeometry().height() < area.height())
                return QStringLiteral("%1 scrolls in a dialog %2 high").arg(name).arg(d->frameGeometry().height());
            // Nor one the screen's whole width would hold.
            const int wider = label->width() + area.width() - d->frameGeometry().width();
            const int around = d->frameGeometry().height() - pane->viewport()->height();
            if (wider > label->width() && label->heightForWidth(wider) + around <= area.height())
                return QStringLiteral("%1 scrolls in a dialog %2 wide, though %3 high on the screen's width")
                    .arg(name)
                    .arg(d->frameGeometry().width())
                    .arg(label->heightForWidth(wider) + around);
            if (bar->maximum() + pane->viewport()->height() < label->mapTo(pane->widget(), QPoint()).y() + whole)
                return QStringLiteral("%1 does not scroll to its end").arg(name);
            continue;
        }
        if (label->height() < whole)
            return QStringLiteral("%1 is %2 high for a text of %3").arg(name).arg(label->height()).arg(whole);
        const int shown = inkOf(label->grab().toImage());
        const int all = wholeInkOf(label);
        if (shown < all * 97 / 100)
            return QStringLiteral("%1 shows %2 of its text's %3 dark pixels").arg(name).arg(shown).arg(all);
    }
    return QString();
}

} // namespace

// A message or question sizes itself to its whole text within the screen
// it shows on (here 1,600 by 900): its lines, a long path among them, wrap
// within the screen's width, a text taller than the screen scrolls, and
// every button is in reach.
class MessageSizeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The rule is the screen's: on another the sizes below prove nothing.
        if (QGuiApplication::primaryScreen()->geometry() != setScreen)
            QFAIL("not on the set screen of 1600 x 900: run through ctest, which gives the offscreen platform its "
                  "screen-1600x900.json");
        ScreenFit::install();
    }
    void cleanup() { ModalSeam::clear(); }

    void everyMessageIsInReach_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the batch run's closing message of six lines") << "batch";
        QTest::newRow("the ODM export's confirmation of a long path") << "odm";
        QTest::newRow("a line longer than the screen, not wrapped") << "line";
        QTest::newRow("a message taller than the screen") << "tall";
        QTest::newRow("a save error taller than the screen at its width, not at the screen's") << "wide";
        QTest::newRow("a three-way question of a long path") << "question";
    }
    void everyMessageIsInReach()
    {
        QFETCH(QString, kind);
        const QString path = QStringLiteral("/home/monitor/exports/") + QString(300, QLatin1Char('a'))
            + QStringLiteral("/odm  x .xml");
        QString problem = QStringLiteral("the dialog never showed");
        const auto look = [&problem](QDialog *d) {
            problem = outOfReach(d);
            d->reject();
        };
        if (kind == QLatin1String("batch")) {
            whenModal<MesgForm>(look);
            MesgForm::critical(nullptr, QStringLiteral("Ostrella - Batch Edits"),
                asRich(QStringLiteral("The run stopped at patient 1001, visit 1, page 2: the connection was lost\n"
                                      "Unable to save batch log 'vitals.xml' to study server: Not connected\n"
                                      "Unable to save output DRF 'vitals.drf' to study server: Not connected\n"
                                      "unable to write to LOG file '/home/monitor/batch/vitals.xml'\n"
                                      "Unable to write to trace file '/home/monitor/trace.txt'.\n"
                                      "No space left on device")));
        } else if (kind == QLatin1String("odm")) {
            // As the main window asks before the export.
            ExportTexts::OdmSummary s;
            s.study = QStringLiteral("254");
            s.studyDescription = QStringLiteral("Demo");
            s.outputFile = path;
            AskForm ask;
            ask.setMesg(QStringLiteral("Ostrella - CDISC ODM Export"), ExportTexts::odmSummaryRows(s),
                QStringLiteral("OK to start ODM export?"), true);
            ask.setButtonLabel(QStringLiteral("OK"), QStringLiteral("Cancel"));
            ask.setMinimumSize(ask.sizeHint() + QSize(40, 20));
            whenModal<AskForm>(look);
            ask.exec();
        } else if (kind == QLatin1String("line")) {
            MesgForm box;
            box.setWindowTitle(QStringLiteral("Ostrella - vxwarning: check_weight()"));
            box.setIcon(QMessageBox::Warning);
            box.setMesg(
                QStringLiteral("The weight lies outside the range the protocol gives for the visit, ").repeated(6),
                false);
            box.setMinimumSize(box.sizeHint() + QSize(20, 20));
            whenModal<MesgForm>(look);
            box.exec();
        } else if (kind == QLatin1String("tall")) {
            QStringList lines;
            for (int i = 1; i <= 150; ++i)
                lines << QStringLiteral("Page %1 of patient 1001: not signed, in use by another user").arg(i);
            whenModal<MesgForm>(look);
            MesgForm::information(nullptr, QStringLiteral("Ostrella - Batch Sign"), lines.join(QStringLiteral("<br>")));
        } else if (kind == QLatin1String("wide")) {
            const QString words = QStringLiteral("The page was not saved: the server says that the store is busy "
                                                 "with another session's write. ")
                                      .repeated(90);
            whenModal<MesgForm>(look);
            PageViewShared::showSaveError(nullptr, words);
        } else {
            whenModal<QuestionForm>(look);
            QuestionForm::question(nullptr, QStringLiteral("Ostrella - Save"), QStringLiteral("Replace %1?").arg(path),
                QStringLiteral("Save the page first?"), QString(), QString(), QString(), QuestionForm::Cancel);
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

OST_TEST(MessageSizeTest)
#include "tst_messagesize.moc"
