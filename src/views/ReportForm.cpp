/*
 * Runs the report page: the user picks a report from one of three lists, gives parameters and sees
 * the output as plain text or HTML. A request goes to the study's DB and its method waits in
 * waitLoop; event() receives the reply, fills a list or shows the report, then emits
 * RequestProcessed to end the wait. Output is also cached under a history key, from which
 * slotReportChanged shows it again. Static flags carry the state of the shown report between the
 * methods, and setStudy has to come before getReportList.
 */
#include "views/ReportForm.h"

#include "app/menus/ReportMenu.h"
#include "dataview/DataForm.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"
#include "util/VXcache.h"
#include "views/core/ReportData.h"
#include "views/core/ReportInfo.h"
#include "views/gui/ImpDefnReport.h"
#include "views/gui/ReportDefine.h"
#include "views/gui/ReportSelect.h"
#include "widgets/FontForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

QString ReportForm::rpt_start;
const QString ReportForm::empty_html = QStringLiteral("<HTML><BODY></BODY></HTML>");
// displayText sets it from the first bytes of the body and slotClearReport lowers it; buildReport
// and slotSetEnableSave go by it. Being static, it is shared by all instances of the form, like
// the flags below.
bool ReportForm::is_html_rpt = false;
// True once buildReport has met a form feed in the plain text it is showing.
bool ReportForm::is_form_feed = false;
// slotRunReport raises it around its slotClearReport call, which then leaves the typed parameters
// in optVal alone.
bool ReportForm::is_clear_opt = false;
// reqRunReport raises it around its wait, so buildReport calls the DB's do_heartbeat for a fresh
// run but not when it later shows cached output.
bool ReportForm::do_heartbeat = false;
bool ReportForm::is_run_report_error = false;
bool ReportForm::is_run_report_list = false;

namespace {

QString nowText()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
}

// The 16 x 16 pictures of the zoom buttons: a magnifier with "-", "1" or
// "+" in its glass.
QIcon zoomIcon(QChar mark)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(20, 20, 120), 1.4));
    // "1" is a lone upright stroke, "-" a level one, and "+" the level stroke crossed by the
    // upright.
    if (mark == QLatin1Char('1')) {
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    } else {
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (mark == QLatin1Char('+'))
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    }
    return QIcon(pix);
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(6, 22);
    return line;
}

// A report's page shows what the server sent and nothing more: no picture
// or style sheet it names is read from this computer or elsewhere.
class ReportBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // The document asks here for a picture or style sheet by URL; an invalid QVariant tells it
    // there is none.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Report text is shown as written: a "<" in it is never taken for markup.
void appendPlain(QTextBrowser *view, const QString &text)
{
    // Inserting through a cursor adds no paragraph break, as QTextBrowser::append would, so
    // successive chunks join exactly as they came.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

bool startsAsHtml(const QByteArray &body)
{
    // The leads are compared as they stand, with no blanks skipped and no other mix of case
    // accepted. "<p" also covers "<pre>".
    for (const char *lead : { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P" })
        if (body.startsWith(lead))
            return true;
    return false;
}

} // namespace

ReportForm::ReportForm(ReportMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
    , reportMenu(menu)
    , outputCache(std::make_unique<VXcache>(512000))
{
    // Creates the form's widgets, such as rptFm, btnFm and rptStack, which the rest of the
    // constructor fills and connects.
    setupUi(this);
    setAutoFillBackground(true);
    if (layout()) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }
    editMenu = menu ? menu->editMenu() : nullptr;

    importDialog = new ImpDefnReport(this);

    auto *outputLayout = new QVBoxLayout(rptFm);
    outputLayout->setContentsMargins(2, 2, 2, 2);
    outputLayout->setSpacing(4);
    outputStack = new QStackedWidget(rptFm);
    outputLayout->addWidget(outputStack);
    textView = new ReportBrowser(outputStack);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    textView->setOpenLinks(!isWebClient());
    textView->setFrameStyle(QFrame::NoFrame | QFrame::Sunken);
    textView->setLineWidth(1);
    // The HTML view shows what the server sent and nothing more: links are
    // followed only within the page, never fetched from elsewhere.
    webView = new ReportBrowser(outputStack);
    webView->setObjectName(QStringLiteral("webView"));
    webView->setMouseTracking(true);
    webView->setOpenExternalLinks(false);
    webView->setOpenLinks(false);
    connect(webView, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Follows a bare fragment such as "#top"; a link with a path or a scheme does nothing.
        if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
            webView->scrollToAnchor(url.fragment());
    });
    webBaseSize = webView->font().pointSize();
    outputStack->insertWidget(0, textView);
    outputStack->insertWidget(1, webView);
    outputStack->setCurrentIndex(0);

    // The tool row is built only when btnFm has a grid layout, which is why other methods test
    // navFrame before using it.
    if (auto *grid = qobject_cast<QGridLayout *>(btnFm->layout())) {
        navFrame = new QFrame(btnFm);
        navFrame->setMinimumSize(70, 22);
        navFrame->setFrameShape(QFrame::Box);
        navFrame->setFrameShadow(QFrame::Plain);
        navFrame->setLineWidth(0);
        auto *row = new QHBoxLayout(navFrame);
        row->setSpacing(2);
        row->setContentsMargins(0, 0, 0, 0);
        auto tool = [this](const char *name) {
            auto *b = new QToolButton(navFrame);
            b->setObjectName(QLatin1String(name));
            b->setFixedSize(22, 22);
            b->setIconSize(QSize(16, 16));
            return b;
        };
        backButton = tool("pageBBtn");
        forwardButton = tool("pageFBtn");
        reloadButton = tool("pageRBtn");
        auto *back = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"), this);
        auto *forward = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"), this);
        auto *reload = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("Reload"), this);
        // Both start disabled; the browser's backwardAvailable and forwardAvailable signals,
        // connected below, switch them with its history.
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(back, &QAction::triggered, webView, &QTextBrowser::backward);
        connect(forward, &QAction::triggered, webView, &QTextBrowser::forward);
        connect(reload, &QAction::triggered, webView, &QTextBrowser::reload);
        connect(webView, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(webView, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
        backButton->setDefaultAction(back);
        forwardButton->setDefaultAction(forward);
        reloadButton->setDefaultAction(reload);
        zoomOutButton = tool("zoomOut");
        zoomActualButton = tool("zoomActual");
        zoomInButton = tool("zoomIn");
        zoomOutButton->setIcon(zoomIcon(QLatin1Char('-')));
        zoomActualButton->setIcon(zoomIcon(QLatin1Char('1')));
        zoomInButton->setIcon(zoomIcon(QLatin1Char('+')));
        zoomActualButton->setEnabled(false);
        row->addWidget(separator(navFrame));
        row->addWidget(backButton);
        row->addWidget(forwardButton);
        row->addWidget(reloadButton);
        row->addWidget(separator(navFrame));
        row->addWidget(zoomOutButton);
        row->addWidget(zoomActualButton);
        row->addWidget(zoomInButton);
        row->addWidget(separator(navFrame));
        grid->addWidget(navFrame, 0, 4);
        // Stays hidden until buildReport shows an HTML report; slotClearReport hides it again.
        navFrame->hide();
        connect(zoomInButton, &QToolButton::clicked, this, &ReportForm::slotZoomIn);
        connect(zoomOutButton, &QToolButton::clicked, this, &ReportForm::slotZoomOut);
        connect(zoomActualButton, &QToolButton::clicked, this, &ReportForm::slotZoomActual);
    }

    const int h = height();
    // Shares the height one to three: 800 pixels give 200 and 600.
    splitter->setSizes({ h / 4, h * 3 / 4 });
    splitter->setChildrenCollapsible(false);

    if (menu) {
        // Both start off: setStudy turns on defining by the user's permission, and getReportList
        // turns on selecting when there is report data.
        menu->setEnableReportSelect(false);
        menu->setEnableReportDefine(false);
        connect(menu, &ReportMenu::FileSave, this, &ReportForm::slotSaveAsPDF);
        connect(menu, &ReportMenu::FileSaveAsHTML, this, &ReportForm::slotSaveAsHTML);
        connect(menu, &ReportMenu::FileSaveAsText, this, &ReportForm::slotSaveAsText);
        connect(menu, &ReportMenu::FilePrint, this, &ReportForm::slotPrint);
        connect(menu, &ReportMenu::FileEmail, this, &ReportForm::slotEmail);
        connect(menu, &ReportMenu::SelectRunReport, this, &ReportForm::slotSelectReport);
        connect(menu, &ReportMenu::SelectDefineReport, this, &ReportForm::slotDefineReport);
        connect(menu, &ReportMenu::SelectExportReport, this, &ReportForm::slotExportReport);
        connect(menu, &ReportMenu::SelectImportReport, this, &ReportForm::slotImportReport);
    }
    connect(this, &ReportForm::RequestError, this, &ReportForm::slotRequestError);

    // Owned by the form and deleted in the destructor; setStudy passes the same pointer to the
    // define and import dialogs.
    reportInfos = new ReportInfoList;
    waitLoop = new VXeventLoop(this);
    waitLoop->setTimerInterval(300000);
    // event() emits this once a reply has been dealt with, and so ends the wait in waitReply.
    connect(this, &ReportForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);

    selectDialog = new ReportSelect(this);
    selectDialog->setWindowTitle(tr("Ostrella - Select Report List"));
    connect(selectDialog, &ReportSelect::RunSelectedReport, this, &ReportForm::slotRunSelectedReport);
    defineDialog = new ReportDefine(this, false);
    defineDialog->setWindowTitle(tr("Ostrella - Define Report List"));

    vxReportList = new QListWidget(rptStack);
    studyReportList = new QListWidget(rptStack);
    historyList = new QListWidget(rptStack);
    for (QListWidget *list : { vxReportList, studyReportList, historyList }) {
        list->setFocusPolicy(Qt::StrongFocus);
        rptStack->addWidget(list);
    }
    rptStack->setCurrentWidget(vxReportList);

    // currentTextChanged also fires when code changes the type, which setStudy and getReportList
    // rely on to bring up the right list.
    connect(typeBox, &QComboBox::currentTextChanged, this, &ReportForm::slotReportTypeChanged);
    // textActivated fires only for a choice by the user. slotReportChanged refills optList, and a
    // signal for changes by code would then alter the parameters in optVal.
    connect(optList, &QComboBox::textActivated, this, &ReportForm::slotReportOptionChanged);
    for (QListWidget *list : { vxReportList, studyReportList, historyList })
        connect(list, &QListWidget::currentRowChanged, this, &ReportForm::slotReportChanged);
    connect(historyList, &QListWidget::itemDoubleClicked, this, &ReportForm::slotHistoryDoubleClicked);
    connect(clearBtn, &QPushButton::clicked, this, &ReportForm::slotClearReport);
    connect(runBtn, &QPushButton::clicked, this, &ReportForm::slotRunReport);
    connect(expBtn, &QPushButton::clicked, this, &ReportForm::slotExplainReport);

    optVal->setContextMenuPolicy(Qt::CustomContextMenu);
    textView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(optVal, &QWidget::customContextMenuRequested, this, &ReportForm::slotCustomContextMenuRequested);
    connect(textView, &QWidget::customContextMenuRequested, this, &ReportForm::slotCustomContextMenuRequested);
    connect(textView, &QTextEdit::textChanged, this, &ReportForm::slotSetEnableSave);

    // The lists are watched through their viewports, because that is where a list widget's mouse
    // events arrive; eventFilter compares against the same viewports.
    for (QObject *o : std::initializer_list<QObject *> { optVal, textView, vxReportList->viewport(),
             studyReportList->viewport(), historyList->viewport(), lineLbl, this, webView })
        o->installEventFilter(this);

    fontDialog = new FontForm(this);
    fontDialog->setWindowTitle(tr("Ostrella - Font"));
    connect(fontBtn, &QPushButton::clicked, this, &ReportForm::slotSelectFont);

    // In order of preference: of the families that are installed, the first one listed becomes the
    // default font.
    static const char *const candidates[] = { "Courier", "FangSong", "KaiTi", "NSimSun", "MingLiU", "SimHei",
        "FZSongTi", "Efont Biwidth", "WenQuanYi Zen Hei Mono", "宋体", "Osaka−等幅" };
    const QStringList families = QFontDatabase::families();
    QStringList available;
    for (const char *c : candidates)
        if (families.contains(QString::fromUtf8(c)))
            available.append(QString::fromUtf8(c));
    // Without a listed candidate the system's fixed-width family serves, by
    // the name the font database lists.
    const QString family = available.isEmpty() ? QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family()
                                               : available.first();
    fontDialog->setFonts(families, available);
    fontDialog->setDefaultFont(family, 12);
    QFont f = textView->font();
    f.setFamily(family);
    f.setPointSize(12);
    textView->setFont(f);

    slotSetEnableSave();
    npCk->hide();
}

ReportForm::~ReportForm()
{
    delete reportInfos;
}

// ---- binding to the study ---------------------------------------------------

void ReportForm::setStudy(Study *s, EdcTask *task)
{
    // `s` may be null when no study is open; the permissions, the DB and what depends on them are
    // then null or off.
    ViewPage::setStudy(s);
    study = s;
    edcTask = task;
    listRunning = false;
    if (reportMenu)
        reportMenu->setStudy(s);
    const EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    if (reportMenu)
        reportMenu->setEnableReportDefine(perm && perm->report_define);
    typeBox->blockSignals(true);
    typeBox->clear();
    typeBox->blockSignals(false);
    // getReportList returns at once while this is true, so lowering it makes the next call fetch
    // the new study's lists.
    listsLoaded = false;
    studyMode = false;
    reportInfos->setStudy(s);
    waitLoop->setDB(s ? s->getDB() : nullptr);
    // slotSetEnableSave reads this to decide on saving and on focus for the output views.
    mayKeepOutput = perm && perm->report_save;
    selectDialog->setStudy(s, 2);
    defineDialog->setStudy(s, reportInfos);
    defineDialog->setEdcTask(task);
    defineDialog->setHistoryWidget(historyList);
    importDialog->setStudy(s, reportInfos);
    importDialog->setEdcTask(task);
    // The first entry added to an empty box becomes current, which runs slotReportTypeChanged and
    // brings vxReportList to the front.
    typeBox->addItem(tr("Vessaro Reports"));
    typeBox->addItem(tr("Study Reports"));
    typeBox->addItem(tr("History"));
    optVal->clear();
    textView->clear();
    showLine(QString());
    lastReport.clear();
    is_form_feed = false;
    npCk->setEnabled(false);
    npCk->setChecked(false);
}

bool ReportForm::connectionUp() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

int ReportForm::waitReply(quint16)
{
    // Timers and network events still run during the wait but user input is held back, so a click
    // cannot start a second request meanwhile. Callers compare the result with 200; the request
    // number passed in is not used.
    return waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

bool ReportForm::reqReportList(bool studyReports)
{
    // Set before the request, because buildReportList and buildReportInfo choose the list to fill
    // or reorder by it when the reply comes in.
    studyMode = studyReports;
    if (!connectionUp())
        return false;
    return waitReply(study->getDB()->getReportsList(this, studyReports)) == 200;
}

bool ReportForm::reqReportInfo(bool studyReports)
{
    studyMode = studyReports;
    if (!connectionUp())
        return false;
    return waitReply(study->getDB()->getReportsInfo(this, studyReports, true)) == 200;
}

bool ReportForm::reqRunReport(const QString &name, const QString &params, bool studyReport)
{
    studyMode = studyReport;
    if (!connectionUp())
        return false;
    // Raised just for the wait, during which event() calls buildReport, and lowered again whatever
    // the status is.
    do_heartbeat = true;
    const int status = waitReply(study->getDB()->runReport(this, studyReport, name, params, true));
    do_heartbeat = false;
    return status == 200;
}

void ReportForm::getReportList()
{
    note(QStringLiteral("getReportList"));
    if (listsLoaded)
        return;
    // Set before the first request, since a second call could arrive from the event loop while
    // this one is still waiting.
    listsLoaded = true;
    // The connection can drop while a request waits, so it is tested again before each further
    // one.
    if (connectionUp() && reqReportList(false) && connectionUp())
        reqReportList(true);
    if (vxReportList->count() > 0 && connectionUp())
        reqReportInfo(false);
    // Comes after the lists are filled: buildReportInfo moves rows of studyReportList to the top
    // and has nothing to move in an empty one.
    if (studyReportList->count() > 0 && connectionUp())
        reqReportInfo(true);

    QString name, params;
    if (!lastReport.isEmpty()) {
        // Splits at the first bar, the form getLastReport writes: "DEMO|site=2" gives the name
        // "DEMO" and the parameters "site=2". Without a bar the whole text is the name.
        const qsizetype bar = lastReport.indexOf(QLatin1Char('|'));
        name = (bar < 0 ? lastReport : lastReport.left(bar)).trimmed();
        params = bar < 0 ? QString() : lastReport.mid(bar + 1).trimmed();
    }
    int found = -1;
    if (!name.isEmpty()) {
        // `t` is both the list to search and its index in typeBox, so setCurrentIndex shows the
        // list that holds the name. A name found in vxReportList is not looked for in the other.
        for (int t = 0; t < 2 && found < 0; ++t) {
            QListWidget *list = t == 0 ? vxReportList : studyReportList;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == name) {
                    found = i;
                    typeBox->setCurrentIndex(t);
                    break;
                }
        }
    }
    QListWidget *list = currentList();
    if (list && list->count() > 0) {
        if (found < 0) {
            list->setCurrentRow(0);
            list->item(0)->setSelected(true);
            list->setFocus();
        } else {
            // Changing the row runs slotReportChanged, which empties optVal, so the remembered
            // parameters are put in after it.
            list->setCurrentRow(found);
            list->item(found)->setSelected(true);
            optVal->setPlainText(params);
            runBtn->setFocus();
        }
    }
    if (edcTask) {
        edcTask->loadReportData();
        if (reportMenu)
            reportMenu->setEnableReportSelect(edcTask->getReportData()->count() > 0);
    }
    QStringList vx, st;
    for (int i = 0; i < vxReportList->count(); ++i)
        vx.append(vxReportList->item(i)->text());
    for (int i = 0; i < studyReportList->count(); ++i)
        st.append(studyReportList->item(i)->text());
    defineDialog->setVXReports(vx);
    defineDialog->setStudyReports(st);
    importDialog->setVXReports(vx);
    importDialog->setStudyReports(st);
}

QString ReportForm::getLastReport() const
{
    const QString name = currentEntryName();
    if (name.isEmpty())
        return QString();
    // simplified() turns line breaks and runs of blanks into single blanks, so the result is one
    // line whatever was typed.
    return name + QLatin1Char('|') + optVal->toPlainText().simplified();
}

QListWidget *ReportForm::currentList() const
{
    // Null when the page in front is not a list, so callers test the result.
    return qobject_cast<QListWidget *>(rptStack->currentWidget());
}

QString ReportForm::currentEntryName() const
{
    QListWidget *list = currentList();
    const QListWidgetItem *item = list ? list->currentItem() : nullptr;
    // A history entry holds name and parameters together, and the name ends at the first blank:
    // "DEMO site=2" gives "DEMO". The same cut applies to the other lists.
    return item ? item->text().section(QLatin1Char(' '), 0, 0) : QString();
}

void ReportForm::showLine(const QString &text)
{
    lineLbl->setText(text);
    lineLbl->setToolTip(text);
}

// ---- replies ----------------------------------------------------------------

bool ReportForm::event(QEvent *e)
{
    // Replies arrive as posted events while waitReply runs its loop; other event types go to the
    // base class.
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    QString error;
    // A reply without a content type has no body to show. With status 200 it is left to the base
    // class; with another status it ends the wait as a failure.
    if (reply->contentType.isEmpty()) {
        if (reply->status == 200)
            return ViewPage::event(e);
        // A 404 brings up no message, here or below: the waiting method just sees a status other
        // than 200.
        if (reply->status != 404)
            error = reply->message + QString::asprintf(" (error code: %d)", reply->status);
        emit RequestProcessed(reply->status);
        if (!error.isEmpty())
            emit RequestError(error);
        return true;
    }
    const QString type = reply->contentType;
    if (type != QLatin1String("vessaro/reportlist") && type != QLatin1String("vessaro/reportinfo")
        && type != QLatin1String("vessaro/runreport"))
        return ViewPage::event(e);
    if (reply->status == 200) {
        if (type == QLatin1String("vessaro/reportlist")) {
            const QByteArray body = reply->bodyBytes();
            QTextStream stream(body);
            buildReportList(stream);
        } else if (type == QLatin1String("vessaro/reportinfo")) {
            const QByteArray body = reply->uncompressedBody();
            QTextStream stream(body);
            buildReportInfo(stream);
        } else {
            const QString end = tr("End: ") + nowText();
            const QByteArray raw = reply->bodyBytes();
            // The bytes are stored still compressed, along with the start and end texts, so
            // slotReportChanged can rebuild the same display from them.
            if (!historyKey.isEmpty())
                outputCache->insert(historyKey, raw, rpt_start, end);
            // displayText must run before buildReport, as it sets the is_html_rpt flag that
            // buildReport branches on.
            const QString text = displayText(qUncompress(raw), rpt_start, end);
            QTextStream stream(const_cast<QString *>(&text), QIODevice::ReadOnly);
            buildReport(stream);
        }
    } else if (reply->status != 404) {
        error = reply->message;
    }
    // Emitted after the list or page has been filled, so the waiting method finds it ready, and
    // before RequestError, whose message box blocks until it is closed.
    emit RequestProcessed(reply->status);
    if (!error.isEmpty())
        emit RequestError(error);
    return true;
}

QString ReportForm::displayText(const QByteArray &body, const QString &start, const QString &end)
{
    // Besides choosing the text, this records the kind of report for the methods that show and
    // save it.
    is_html_rpt = startsAsHtml(body);
    if (is_html_rpt)
        return QString::fromUtf8(body);
    // Plain text is framed by the start text, a blank line and the end line; HTML is returned as
    // received, without them.
    return start + QStringLiteral("\n\n") + QString::fromUtf8(body) + QLatin1Char('\n') + end + QLatin1Char('\n');
}

void ReportForm::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text.toHtmlEscaped(), true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

void ReportForm::buildReportList(QTextStream &stream)
{
    QListWidget *target = studyMode ? studyReportList : vxReportList;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    stream.setEncoding(QStringConverter::Utf8);
    QStringList names;
    bool index = false;
    QString line;
    while (stream.readLineInto(&line)) {
        // One report name stands on each line. Without a permission object no name passes, so the
        // list ends up empty.
        if (!perm || !perm->hasReportPerm(line, studyMode))
            continue;
        // Kept out of the sort so that it heads the list: "CM", "VX_INDEX", "AE" come out as
        // "VX_INDEX", "AE", "CM".
        if (line == QLatin1String("VX_INDEX"))
            index = true;
        else
            names.append(line);
    }
    std::sort(names.begin(), names.end());
    if (index)
        names.prepend(QStringLiteral("VX_INDEX"));
    // Emptying the list can change its current row, and the signal would run slotReportChanged and
    // clear the page.
    const QSignalBlocker hold(target);
    target->clear();
    target->addItems(names);
}

void ReportForm::buildReportInfo(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QStringList names;
    reportInfos->load(stream, studyMode, names);
    // Only the study list is reordered, by the names that load() put into `names`; for the other
    // list the work ends with loading.
    if (!studyMode || names.isEmpty() || studyReportList->count() == 0)
        return;
    const QSignalBlocker hold(studyReportList);
    QList<QListWidgetItem *> taken;
    for (const QString &name : names) {
        const QList<QListWidgetItem *> hits
            = studyReportList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // takeItem hands the item over to this method and insertItem gives it back to the list, so
        // there must be no return between the two loops.
        if (!hits.isEmpty())
            taken.append(studyReportList->takeItem(studyReportList->row(hits.first())));
    }
    // Going from last to first while inserting at 0 keeps the order of `names`: for A and B, B
    // goes in first and A lands above it.
    for (int i = int(taken.size()) - 1; i >= 0; --i)
        studyReportList->insertItem(0, taken.at(i));
}

// ---- choosing and explaining -------------------------------------------------

void ReportForm::slotReportTypeChanged(const QString &text)
{
    // The texts compared here must match the entries setStudy adds to typeBox, through the same
    // translation; another text changes nothing.
    QListWidget *list = nullptr;
    if (text == tr("Vessaro Reports"))
        list = vxReportList;
    else if (text == tr("Study Reports"))
        list = studyReportList;
    else if (text == tr("History"))
        list = historyList;
    if (!list)
        return;
    rptStack->setCurrentWidget(list);
    list->setFocus();
    if (list->count() > 0) {
        {
            // setCurrentRow signals only when the row changes. With the signal held and the slot
            // called by hand below, the page is refreshed exactly once, even if row 0 was already
            // current.
            const QSignalBlocker hold(list);
            list->setCurrentRow(0);
            list->item(0)->setSelected(true);
        }
        slotReportChanged(0);
    } else {
        // Row -1 stands for no report: the name and options are emptied and the run and explain
        // buttons disabled.
        slotReportChanged(-1);
    }
}

void ReportForm::slotReportChanged(int row)
{
    QListWidget *list = currentList();
    // Only the shown list speaks for the page.
    if (list && sender() && sender() != list && qobject_cast<QListWidget *>(sender()))
        return;
    // Comes before the cached output is shown further down, because it empties the views and
    // lowers is_html_rpt.
    slotClearReport();
    optList->clear();
    if (!list || row < 0 || row >= list->count()) {
        nameVal->clear();
        optVal->clear();
        runBtn->setEnabled(false);
        expBtn->setEnabled(false);
        return;
    }
    const QString text = list->item(row)->text();
    QString name = text;
    QString params;
    VXcacheData *cached = nullptr;
    if (list == historyList) {
        // The key has the form slotRunReport gives it, row and entry: "DEMO site=2" run as the
        // third entry is "2:DEMO site=2", so equal runs keep their own outputs. When the cache has
        // nothing for the key, the page stays empty.
        cached = outputCache->object(QString::number(list->currentRow()) + QLatin1Char(':') + text);
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        // "DEMO site=2 sex=F" gives the name "DEMO" and the parameters "site=2 sex=F", which go
        // back into optVal so the run can be repeated.
        name = blank < 0 ? text : text.left(blank);
        params = blank < 0 ? QString() : text.mid(blank + 1);
    }
    optList->addItem(tr("Clear Options"));
    // A report without info can still be run, under its plain name and without listed options, but
    // not explained.
    if (const ReportInfo *info = reportInfos->getReportInfo(name)) {
        nameVal->setText(info->title);
        optList->addItems(info->options);
        optList->setMaxVisibleItems(optList->count());
        expBtn->setEnabled(true);
    } else {
        nameVal->setText(name);
        expBtn->setEnabled(false);
    }
    optVal->setPlainText(params);
    runBtn->setEnabled(true);
    if (cached) {
        // Works out is_html_rpt again from the cached body, since slotClearReport has just lowered
        // it.
        const QString display = displayText(qUncompress(cached->data), cached->startText, cached->endText);
        QTextStream stream(const_cast<QString *>(&display), QIODevice::ReadOnly);
        buildReport(stream);
    }
}

void ReportForm::slotHistoryDoubleClicked(QListWidgetItem *)
{
    // A double click on the row that is already current raises no currentRowChanged, so the entry
    // is shown again from here.
    slotReportChanged(historyList->currentRow());
}

void ReportForm::slotReportOptionChanged(const QString &text)
{
    if (text == tr("Clear Options")) {
        optVal->clear();
        return;
    }
    // Options add up: the chosen one goes after what is already typed, parted by one blank.
    QString result = optVal->toPlainText().trimmed();
    if (!result.isEmpty())
        result += QLatin1Char(' ');
    // The option is used up to its "...": "site=<id>... one site" adds "site=<id>".
    const qsizetype dots = text.indexOf(QLatin1String("..."));
    result += (dots < 0 ? text : text.left(dots)).trimmed();
    optVal->setPlainText(result);
    optVal->setFocus();
    QTextCursor cursor = optVal->textCursor();
    const qsizetype open = result.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = result.lastIndexOf(QLatin1Char('>'));
    // Selects the last bracketed part, brackets included, so that typing replaces it: "site=<id>"
    // is selected from position 5 to 9. Without such a part the cursor goes to the end.
    if (open >= 0 && close > open) {
        cursor.setPosition(int(open));
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    optVal->setTextCursor(cursor);
}

void ReportForm::slotExplainReport()
{
    // slotClearReport empties optVal here, so the parameters are carried across it.
    const QString keep = optVal->toPlainText().trimmed();
    slotClearReport();
    optVal->setPlainText(keep);
    const QString name = currentEntryName();
    if (name.isEmpty()) {
        textView->clear();
        return;
    }
    showLine(tr("Report %1: explanation").arg(name));
    const ReportInfo *info = reportInfos->getReportInfo(name);
    textView->setPlainText(info ? info->explanation : tr("No info available for %1").arg(name));
}

// ---- running ----------------------------------------------------------------

void ReportForm::slotRunReport()
{
    QListWidget *list = currentList();
    if (!list || !list->currentItem())
        return;
    const QString name = currentEntryName();
    QString params = optVal->toPlainText().trimmed();
    QString reason;
    bool refused = false;
    // eventFilter stops "&" as a key press only, so pasted text still has to be checked here.
    if (params.contains(QLatin1Char('&'))) {
        refused = true;
        reason = tr("Character & is not allowed");
    } else if (!checkPara(params, reason)) {
        refused = true;
    }
    if (refused) {
        // The flag and the signal go out before the message box, whose exec() returns only when
        // the user has closed it.
        is_run_report_error = true;
        emit RunReportError();
        QString text = tr("Error: invalid parameters.") + QStringLiteral("\n\n") + reason;
        if (is_run_report_list)
            text += QStringLiteral("\n\n") + tr("The rest of reports will be canceled.");
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Reports"));
        box.setIcon(QMessageBox::Critical);
        // Escaping comes first; the other way round, the "<br>" put in for line breaks would be
        // escaped as well.
        box.setMesg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")), true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    is_clear_opt = true;
    slotClearReport();
    is_clear_opt = false;
    textView->clear();
    showLine(tr("Running report %1. Please wait...").arg(name));
    // Lets the emptied page and the waiting message be drawn before the request goes out.
    QCoreApplication::processEvents();
    npCk->setEnabled(false);
    npCk->setChecked(false);
    npCk->hide();
    is_form_feed = false;

    bool studyReport = list == studyReportList;
    // A history entry does not record which list it came from, so a name not found in vxReportList
    // counts as a study report.
    if (list == historyList)
        studyReport = vxReportList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty();

    // Built before the request because event() puts it at the head of plain output and into the
    // cache. With the title "Demo" and the parameter "site=2", its second line reads: Output from:
    // "Demo site=2".
    rpt_start = tr("Start: ") + nowText() + tr("\nOutput from: \"") + nameVal->text();
    if (!params.isEmpty())
        rpt_start += QLatin1Char(' ') + params;
    rpt_start += QLatin1Char('"');

    // Name, one blank, parameters: slotReportChanged and currentEntryName take the entry apart at
    // that first blank.
    const QString entry = params.isEmpty() ? name : name + QLatin1Char(' ') + params;
    historyList->addItem(entry);
    const int row = historyList->count() - 1;
    {
        // When the history is the list in front, a signalled row change would run
        // slotReportChanged and clear the page of the run being started.
        const QSignalBlocker hold(historyList);
        if (list != historyList) {
            historyList->setCurrentRow(0);
        } else {
            historyList->setCurrentRow(row);
            historyList->item(row)->setSelected(true);
        }
    }
    // Has to be set before reqRunReport, since event() files the output under it while that call
    // is still waiting.
    historyKey = QString::number(row) + QLatin1Char(':') + entry;

    // The two RunLongJob signals frame a single run; while listRunning is set, neither is sent
    // from here.
    if (!listRunning)
        emit RunLongJob(true);
    // On success buildReport has already written the line; on failure this takes the waiting
    // message away.
    if (!reqRunReport(name, params, studyReport))
        showLine(QString());
    if (!listRunning)
        emit RunLongJob(false);
}

void ReportForm::buildReport(QTextStream &stream)
{
    const QString name = currentEntryName();
    // restoreOverrideCursor undoes one level, so it is called only when a wait cursor is on top.
    // The same test at the end catches one set in the meantime.
    if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QGuiApplication::restoreOverrideCursor();
    if (do_heartbeat && connectionUp())
        study->getDB()->do_heartbeat();
    textView->setOpenExternalLinks(is_html_rpt && !isWebClient());
    // Without wrapping, each plain line stays on one row and columns line up in the fixed-width
    // font; HTML flows to the width of the view.
    textView->setLineWrapMode(is_html_rpt ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    is_form_feed = false;
    stream.setEncoding(QStringConverter::Utf8);
    int lines = 0;
    int pages = 1;
    if (is_html_rpt) {
        textView->clear();
        webView->clearHistory();
        webView->setHtml(stream.readAll());
        outputStack->setCurrentWidget(webView);
        if (navFrame)
            navFrame->show();
        fontBtn->hide();
        textView->verticalScrollBar()->setValue(0);
        showLine(tr("Report: %1").arg(name));
    } else {
        QProgressDialog progress(this);
        progress.setWindowTitle(tr("Ostrella - Reports"));
        progress.setLabelText(tr("Loading report. Please wait..."));
        progress.setCancelButtonText(tr("Cancel"));
        progress.setRange(0, 1000);
        progress.setMinimumSize(360, 120);
        progress.setModal(true);
        // Shows the dialog at once; by default it would wait to see whether the work takes long.
        progress.setMinimumDuration(0);
        if (auto *label = progress.findChild<QLabel *>())
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progress.show();
        QString page;
        QString line;
        int step = 100;
        bool cancelled = false;
        while (stream.readLineInto(&line)) {
            ++lines;
            // Lines are collected and inserted a page at a time, at each form feed; what follows
            // the last one goes in after the loop.
            page += line + QLatin1Char('\n');
            // Character 12 is the form feed. The line holding it stays with the page it ends, and
            // the count goes up even if nothing follows: three such lines make 4 pages.
            if (line.contains(QChar(12))) {
                is_form_feed = true;
                appendPlain(textView, page);
                page.clear();
                ++pages;
            }
            // Up to 1000 lines the dialog is left alone. Then it is updated every 100 lines, and
            // every 1000 once the count has passed 500 * 100 = 50000.
            if (lines > 1000 && lines % step == 0) {
                progress.setLabelText(
                    tr("Loading report. Please wait...") + QStringLiteral("<br><br>%1 lines").arg(lines));
                // The total number of lines is not known, so the bar moves one step per update and
                // stops at 999; 1000 is kept for the end.
                progress.setValue(std::min(999, progress.value() + 1));
                if (step < 1000 && lines > 500 * step)
                    step = 1000;
                // Gives a click on Cancel the chance to come through while the loop is running.
                QCoreApplication::processEvents();
            }
            if (progress.wasCanceled()) {
                cancelled = true;
                break;
            }
        }
        // Reaching the maximum resets the dialog and its cancel state, which is why the user's
        // answer was copied into `cancelled`. After a cancel, the lines read so far are still
        // shown.
        progress.setValue(1000);
        if (!page.isEmpty())
            appendPlain(textView, page);
        progress.close();
        if (cancelled)
            appendPlain(textView,
                QStringLiteral("\n\n") + tr("Loading report process was terminated by user action.")
                    + QStringLiteral("\n\n"));
        else
            textView->verticalScrollBar()->setValue(0);
        if (pages == 1)
            showLine(tr("Report %1: %2 lines").arg(name).arg(lines));
        else
            showLine(tr("Report %1: %2 lines, %3 pages").arg(name).arg(lines).arg(pages));
    }
    // Offered only for text with form feeds. It stays hidden until a double click on lineLbl,
    // handled in eventFilter.
    npCk->setEnabled(is_form_feed);
    npCk->setChecked(is_form_feed);
    slotSetEnableSave();
    if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QGuiApplication::restoreOverrideCursor();
}

void ReportForm::slotClearReport()
{
    webView->clearHistory();
    webView->setHtml(empty_html);
    outputStack->setCurrentWidget(textView);
    if (navFrame)
        navFrame->hide();
    QTextCursor c = textView->textCursor();
    c.clearSelection();
    textView->setTextCursor(c);
    fontBtn->show();
    if (!is_clear_opt)
        optVal->clear();
    // buildReport appends plain text without emptying the view, so this method has to run before
    // another report is shown, or the two would run together.
    textView->clear();
    showLine(QString());
    npCk->setEnabled(false);
    npCk->setChecked(false);
    npCk->hide();
    is_form_feed = false;
    is_html_rpt = false;
    // Clearing textView can already have run this slot through textChanged, while is_html_rpt
    // still had its old value; this call settles the state with the flag lowered.
    slotSetEnableSave();
}

void ReportForm::slotSetEnableSave()
{
    bool on = false;
    if (is_html_rpt) {
        // Without the permission to keep output, the view loses its context menu and its focus
        // along with Save.
        webView->setContextMenuPolicy(mayKeepOutput ? Qt::DefaultContextMenu : Qt::NoContextMenu);
        webView->setFocusPolicy(mayKeepOutput ? Qt::StrongFocus : Qt::NoFocus);
        on = mayKeepOutput;
    } else {
        // For plain text there must also be something to keep: an empty page turns Save off and
        // takes no focus.
        on = mayKeepOutput && !textView->document()->isEmpty();
        textView->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (reportMenu)
        reportMenu->setEnableSave(on);
}

void ReportForm::slotCustomContextMenuRequested()
{
    if (!editMenu)
        return;
    // When neither editor has the focus, the menu keeps the widget it was attached to before.
    QWidget *focus = QApplication::focusWidget();
    if (focus == optVal || focus == textView)
        editMenu->attachWidget(focus);
    editMenu->popup(QCursor::pos());
}

bool ReportForm::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        for (QListWidget *list : { vxReportList, studyReportList, historyList })
            if (watched == list->viewport()) {
                auto *m = static_cast<QMouseEvent *>(e);
                // A press below the last row is swallowed, so it cannot disturb the current
                // selection.
                if (!list->itemAt(m->position().toPoint()))
                    return true;
            }
        // npCk is enabled only after buildReport found a form feed, so for other reports the
        // double click shows nothing.
        if (watched == lineLbl && type == QEvent::MouseButtonDblClick && npCk->isEnabled() && npCk->isHidden())
            npCk->show();
    }
    if (type == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Refused in all the watched widgets: slotRunReport rejects "&" in parameters, and "|"
        // parts the name from the parameters in getLastReport's text.
        if (k->text() == QLatin1String("&") || k->text() == QLatin1String("|")) {
            systemBeep();
            return true;
        }
        if ((watched == webView || watched == this) && (k->modifiers() & Qt::ControlModifier)) {
            // "+" often shares its key with "=", so Ctrl with that key zooms in without Shift too.
            if (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Equal) {
                slotZoomIn();
                return true;
            }
            if (k->key() == Qt::Key_Minus) {
                slotZoomOut();
                return true;
            }
            if (k->key() == Qt::Key_0) {
                slotZoomActual();
                return true;
            }
        }
    }
    // The shared menu follows the focus. On focus out it is detached only if it still belongs to
    // the widget being left, so another one attached meanwhile keeps it.
    if (editMenu && (watched == optVal || watched == textView)) {
        if (type == QEvent::FocusIn)
            editMenu->attachWidget(static_cast<QWidget *>(watched));
        else if (type == QEvent::FocusOut && editMenu->attached() == watched)
            editMenu->attachWidget(nullptr);
    }
    return ViewPage::eventFilter(watched, e);
}

void ReportForm::slotGotoEdcTab(int view)
{
    // A switch to view 6 first asks dataWin to close its site. If closeSite() answers false, the
    // menu is set back to view 7 and GotoEdcTab is not sent.
    if (view == 6 && dataWin && !dataWin->closeSite()) {
        if (reportMenu)
            reportMenu->setCurrentView(7);
        return;
    }
    emit GotoEdcTab(view);
}
