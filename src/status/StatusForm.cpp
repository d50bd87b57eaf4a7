#include "status/StatusForm.h"

#include "app/menus/StatusMenu.h"
#include "dataview/DataForm.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "status/StatusMatrix.h"
#include "status/select/StatusSelect.h"
#include "status/StatusWidget.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QChartView>
#include <QCursor>
#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>

namespace {

const char *const sumLabels[] = {
    QT_TRANSLATE_NOOP("StatusForm", "New CRFs (all sites)"),
    QT_TRANSLATE_NOOP("StatusForm", "Pending CRFs"),
    QT_TRANSLATE_NOOP("StatusForm", "Lost Records"),
    QT_TRANSLATE_NOOP("StatusForm", "Incomplete CRFs"),
    QT_TRANSLATE_NOOP("StatusForm", "Final CRFs"),
    QT_TRANSLATE_NOOP("StatusForm", "Pending queries"),
    QT_TRANSLATE_NOOP("StatusForm", "Outstanding queries"),
    QT_TRANSLATE_NOOP("StatusForm", "Resolved queries"),
    QT_TRANSLATE_NOOP("StatusForm", "Pending reasons"),
    QT_TRANSLATE_NOOP("StatusForm", "Rejected reasons"),
    QT_TRANSLATE_NOOP("StatusForm", "Approved reasons"),
};

// "Lucida Grande" where the system has it, else the system's own font.
QFont lucidaGrande()
{
    const QString family = QStringLiteral("Lucida Grande");
    if (QFontDatabase::hasFamily(family))
        return QFont(family);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void setColours(QWidget *w, const QColor &window, const QColor &text)
{
    QPalette pal = w->palette();
    if (window.isValid())
        pal.setBrush(QPalette::All, QPalette::Window, window);
    if (text.isValid())
        pal.setBrush(QPalette::All, QPalette::WindowText, text);
    w->setPalette(pal);
    if (window.isValid())
        w->setAutoFillBackground(true);
}

// The 16 by 16 picture beside the patient field while criteria are in force:
// two links of a chain.
QPixmap linkPicture()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(47, 111, 208), 2));
    painter.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
    return p;
}

} // namespace

StatusForm::StatusForm(StatusMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
    , statusMenu(menu)
{
    setupUi(this);
    setAutoFillBackground(true);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    if (menu)
        editMenu = menu->editMenu();

    criteriaLbl->setPixmap(linkPicture());
    criteriaLbl->hide();
    statusSelect = new StatusSelect(this);
    subjectForm = new SubjectForm(this, true);
    use_criteria_pids = false;
    has_mgr_perm = true;
    has_dash_perm = false;
    showStatus(true);

    auto *box = new QVBoxLayout(statusFm);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    statusWidget = new StatusWidget(statusFm);
    box->addWidget(statusWidget);
    connect(statusWidget, &StatusWidget::StatusSelected, this, &StatusForm::slotStatusSelected);

    setColours(routerVal, Qt::white, QColor());
    setColours(faxVal, Qt::white, QColor());
    {
        QPalette pal = sHelpTxt->palette();
        pal.setBrush(QPalette::All, QPalette::Base, QColor(252, 247, 242));
        sHelpTxt->setPalette(pal);
    }
    for (QLabel *l : { usrFmLbl, mgrFmLbl, sumTitle }) {
        QPalette pal = l->palette();
        pal.setBrush(QPalette::All, QPalette::WindowText, QColor(74, 94, 123));
        l->setPalette(pal);
    }
    setColours(dashVw, Qt::white, QColor(74, 94, 123));
    for (QLabel *l : { dataVw, faxVw, queryVw, rsnVw, statusVw, reportVw, listVw, batchVw, sidBt2, updateBt2 })
        setColours(l, QColor(104, 128, 164), Qt::white);
    for (QLabel *l : { helpVw, sHelpVw, preferVw, passVw })
        setColours(l, QColor(171, 170, 46), Qt::white);
    for (QLabel *l : { routerVw, newVw, closeVw })
        setColours(l, QColor(243, 125, 75), Qt::white);
    setColours(quitVw, QColor(178, 34, 34), Qt::white);

    routerFm->hide();
    faxFm->hide();
    faxLbl->setMinimumWidth(routerLbl->sizeHint().width());

    eventLoop = new VXeventLoop(this);
    connect(this, &StatusForm::RequestProcessed, eventLoop, &VXeventLoop::slotQuit);
    connect(this, &StatusForm::RequestError, this, &StatusForm::slotRequestError);

    connect(sidBtn, &QToolButton::clicked, this, &StatusForm::slotSiteLookup);
    connect(pidBtn, &QToolButton::clicked, this, &StatusForm::slotPatientLookup);
    connect(vstBtn, &QToolButton::clicked, this, &StatusForm::slotVisitLookup);
    connect(pltBtn, &QToolButton::clicked, this, &StatusForm::slotPlateLookup);
    pidBtn->setAutoRaise(false);
    taskLbl->hide();
    taskVal->hide();
    taskBtn->hide();
    connect(probView, &QcProbView::AllQcToggled, this, &StatusForm::slotAllQcToggled);
    connect(updateBtn, &QPushButton::clicked, this, &StatusForm::slotUpdate);
    connect(resetBtn, &QPushButton::clicked, this, &StatusForm::slotReset);
    if (menu) {
        connect(menu, &StatusMenu::FileSave, this, &StatusForm::slotSaveAsPDF);
        connect(menu, &StatusMenu::FilePrint, this, &StatusForm::slotPrint);
        connect(menu, &StatusMenu::FileEmail, this, &StatusForm::slotEmail);
    }

    for (QLineEdit *f : { sidVal, pidVal, vstVal, pltVal, taskVal }) {
        f->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(f, &QLineEdit::customContextMenuRequested, this, &StatusForm::slotCustomContextMenuRequested);
    }
    for (QWidget *w : std::initializer_list<QWidget *> { sidVal, pidVal, vstVal, pltVal, taskVal, routerVal, faxVal,
             dashFm, dataVw, faxVw, queryVw, rsnVw, statusVw, reportVw, listVw, batchVw, helpVw, sHelpVw, preferVw,
             passVw, routerVw, newVw, closeVw, quitVw, sidBt2, updateBt2, chartFm })
        w->installEventFilter(this);

    sumTable->setSelectionMode(QAbstractItemView::SingleSelection);
    sumTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    sumTable->horizontalHeader()->setStretchLastSection(true);
    sumTable->horizontalHeader()->hide();
    sumTable->verticalHeader()->hide();
    sumTable->setColumnCount(2);
    sumTable->setRowCount(11);
    sumTable->setAlternatingRowColors(true);
    for (int i = 0; i < 11; ++i) {
        auto *label = new QTableWidgetItem(tr(sumLabels[i]));
        label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *count = new QTableWidgetItem;
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        sumTable->setItem(i, 0, label);
        sumTable->setItem(i, 1, count);
    }
    sumTable->resizeColumnsToContents();
    sumTable->resizeRowsToContents();
    sumTable->setCurrentCell(0, 0);

    probView->setDrawSpecial(true, false);
    QHeaderView *header = probView->horizontalHeader();
    header->setFrameShape(QFrame::Box);
    header->setFrameShadow(QFrame::Sunken);
    header->setMinimumHeight(25);
    header->setToolTip(tr("Click header to sort current column\nShift-Click header to sort by QC sort order"));
    QFont headerFont = lucidaGrande();
    headerFont.setPointSize(qMax(1, header->font().pointSize() - 1));
    header->setFont(headerFont);
    header->show();
    sidLb2->setFont(headerFont);
    for (int c = 0; c < 3; ++c)
        probView->hideColumn(c);
    probView->setFrameShape(QFrame::NoFrame);
    probView->setAlternatingRowColors(true);
    probView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const int h = qMax(22, sumTable->rowHeight(0));
    for (int i = 0; i < sumTable->rowCount(); ++i)
        sumTable->setRowHeight(i, h);
    sidVa2->setFixedWidth(440);
    sumTable->setFixedWidth(440);
    sumTable->setFixedHeight(11 * h + 3);
    sumTable->setColumnWidth(0, qMax(320, sumTable->columnWidth(0)));

    sumLbl->setText(tr("Double click any table cell or legend marker to fetch relevant records. Press %1 or select "
                       "Dashboard from the View menu to return to this view.")
                        .arg(QKeySequence(tr("Ctrl+1")).toString(QKeySequence::NativeText)));
    connect(sumTable, &QTableWidget::cellDoubleClicked, this, &StatusForm::slotComponentSelected);
    connect(probView, &QcProbView::ProbCodeSelected, this, &StatusForm::slotQcProbCodeSelected);

    chartLayout = new QGridLayout(chartFm);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);

    slotReset();
}

StatusForm::~StatusForm() = default;

void StatusForm::setStudy(Study *s, EdcTask *t)
{
    ViewPage::setStudy(s);
    has_mgr_perm = true;
    has_dash_perm = false;
    use_criteria_pids = false;
    study = s;
    task = t;
    statusSelect->setStudy(s, t);
    subjectForm->setStudy(s);
    subjectForm->setEdcTask(t);
    if (statusMenu)
        statusMenu->setStudy(s);
    delete dashRequest;
    dashRequest = nullptr;

    if (s) {
        const EdcUserPerm *perm = s->getUserPerm();
        DB *db = s->getDB();
        if (perm && perm->dashboard_tab) {
            has_dash_perm = true;
            dashRequest = new EdcRequest(db, this);
        }
        eventLoop->setDB(db);
        const bool router = db && db->isRouterUser();
        if (router)
            routerFm->show();
        if (!perm || !perm->fax_tab) {
            sumTable->setFixedHeight(sumTable->height() - 1 - sumTable->rowHeight(0));
            sumTable->setRowHidden(0, true);
        } else {
            faxFm->show();
        }

        // One site (or one beside the error monitor) shows its name; more
        // are typed or looked up.
        const CenterList sites = s->centers;
        int n = int(sites.getCenterList().size());
        QString siteText;
        QString monitorText;
        if (n <= 2) {
            for (const Center *c : sites.getCenterList()) {
                const QString text = tr("Site %1 - %2").arg(c->getNumber()).arg(c->getName());
                if (c->isErrorMonitor())
                    monitorText = text;
                else
                    siteText = text;
            }
            if (n == 2
                && (sites.getCenterList().at(0)->isErrorMonitor() || sites.getCenterList().at(1)->isErrorMonitor()))
                n = 1;
        }
        if (n > 1) {
            sidLb2->hide();
            sidVa2->show();
            sidBt2->show();
        } else {
            sidLb2->setText(siteText.isEmpty() ? monitorText : siteText);
            sidVa2->hide();
            sidBt2->hide();
            sidLb2->show();
            sumTitle->setText(tr("Status Summary for Your Study Site"));
        }

        QStringList labels;
        for (unsigned l = 0; l < 8; ++l) {
            const QString name = s->levelLabels.value(l);
            labels << (name.isEmpty() ? QString() : tr("%1: %2").arg(name).arg(l));
        }
        statusWidget->setLevelLabels(labels);
        statusFm->setMinimumWidth(statusWidget->width());

        faxVw->setVisible(perm && perm->fax_tab);
        dataVw->setVisible(perm && perm->data_tab);
        queryVw->setVisible(perm && perm->query_tab);
        rsnVw->setVisible(perm && perm->reason_tab);
        statusVw->setVisible(perm && perm->status_tab);
        reportVw->setVisible(perm && perm->report_tab);
        listVw->setVisible(perm && perm->list_tab);
        batchVw->setVisible(perm && perm->batchTab());
        routerVw->setVisible(router);
        sHelpVw->setVisible(!s->studyHelp.isEmpty());
        newVw->setVisible(!isWebClient());

        sHelpTxt->setHtml(s->studyHelp.isEmpty()
                ? QStringLiteral("<p align=center><font color=gray><br>%1</p>").arg(tr("Study help not available"))
                : s->studyHelp);
        showStatus(has_mgr_perm);
    }
    probView->setStudy(s);
    probView->setRowMinHeight(sumTable->rowCount() > 0 ? sumTable->rowHeight(0) : 22);
    probView->setColumnWidth(3, 240);
    fitProblemView();
    fitHelpText(false);
}

bool StatusForm::connectionUp() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

int StatusForm::waitReply(quint16)
{
    return eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

void StatusForm::slotUpdate()
{
    if (!study)
        return;
    QString sites, patients, plates, visits, taskName;
    if (!verifySpec(sites, patients, plates, visits, taskName))
        return;
    if (use_criteria_pids) {
        // Criteria that match no patient never widen to every patient.
        if (criteriaPids == QLatin1String("*")) {
            msgLbl->setText(tr("No patients match the criteria."));
            return;
        }
        patients = criteriaPids;
    }
    siteSpec = sites;
    pidSpec = patients;
    visitSpec = visits;
    plateSpec = plates;
    statusWidget->clear();

    // The counts of a large study take seconds: the page says it is
    // working until they come or the request fails.
    struct BusyCursor
    {
        BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    msgLbl->setText(tr("Fetching the counts from the server..."));

    requestRouterCount();
    requestNewRecordCount();
    if (connectionUp())
        requestStudyUsers();
    if ((!has_mgr_perm || has_dash_perm) && dashRequest && isShowDashView() && !siteSpec.isEmpty()
        && siteSpec != QLatin1String("*"))
        reqSubjects(siteSpec, QString(), QString(), QString());
    if (!requestQcProblem()) {
        QMap<int, int> zero;
        for (int code : study->qcProbMap.getSortedCodeList(true))
            zero.insert(code, 0);
        probView->setCodeCounts(zero);
    }
    fitProblemView();
    if (!requestMatrix()) {
        msgLbl->setText(tr("The counts could not be fetched."));
        return;
    }
    lastUpdate = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
    msgLbl->setText(tr("Last update: ") + lastUpdate);
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    printEnabled = perm && perm->print_list;
    if (statusMenu) {
        statusMenu->setEnableSave(printEnabled);
        statusMenu->setEnablePrint(printEnabled);
    }
    QStringList values;
    for (int i = 0; i < sumTable->rowCount(); ++i)
        values << QStringLiteral("0");
    if (const StatusMatrix *m = statusWidget->matrix) {
        const int counts[] = { newRecordCount, m->dataCntStatus(0), m->dataCntStatus(1), m->dataCntStatus(2),
            m->dataCntStatus(3), m->qcCntStatus(0), m->qcCntStatus(1), m->qcCntStatus(2), m->rsnCntStatus(0),
            m->rsnCntStatus(1), m->rsnCntStatus(2) };
        for (int i = 0; i < 11 && i < values.size(); ++i)
            values[i] = QString::number(counts[i]);
    }
    updateSumTable(values);
    updatePieCharts(statusWidget->matrix);
    fitHelpText(false);
}

bool StatusForm::requestRouterCount()
{
    routerCount = 0;
    routerVal->setText(QStringLiteral("0"));
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected || !db->isRouterUser())
        return false;
    const int status = waitReply(db->routerRecords(this, QStringLiteral("0")));
    return status == 200 || status == 404;
}

bool StatusForm::requestNewRecordCount()
{
    newRecordCount = 0;
    pagesInUse = 0;
    faxVal->setText(QStringLiteral("0"));
    useLbl->setText(tr("(includes %1 pages in use)").arg(0));
    DB *db = study ? study->getDB() : nullptr;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!db || !db->connected || !perm || !perm->fax_tab)
        return false;
    const int status = waitReply(db->getNewRecordCount(this));
    return status == 200 || status == 404;
}

bool StatusForm::requestStudyUsers()
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    return waitReply(db->getStudyUsers(this)) == 200;
}

bool StatusForm::requestQcProblem()
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    const QString sites = siteSpec == QLatin1String("*") ? QString() : siteSpec;
    const int status = waitReply(db->getQcProblem(this, sites, QString(), QString(), QString()));
    return status == 200 || status == 404;
}

bool StatusForm::requestMatrix()
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    auto wire = [](const QString &spec) { return spec == QLatin1String("*") ? QString() : spec; };
    const QString pids = use_criteria_pids ? criteriaPids : pidSpec;
    const int status = waitReply(db->getStatus(this, wire(siteSpec), wire(pids), wire(visitSpec), wire(plateSpec)));
    return status == 200 || status == 404;
}

bool StatusForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    QString error;
    if (reply->contentType.isEmpty() && reply->status != 200) {
        if (reply->status != 404)
            error = reply->message + QString::asprintf(" (error code: %d)", reply->status);
        emit RequestProcessed(reply->status);
        if (!error.isEmpty())
            emit RequestError(error);
        return true;
    }
    const QString type = reply->contentType;
    const QByteArray bytes = reply->bodyBytes();
    QTextStream body(bytes, QIODevice::ReadOnly);
    body.setEncoding(QStringConverter::Utf8);
    bool known = true;
    if (reply->status == 200) {
        if (type == QLatin1String("vessaro/newrecordcount"))
            buildNewRecordCount(body);
        else if (type == QLatin1String("vessaro/getrouterids"))
            buildRouterCount(body);
        else if (type == QLatin1String("vessaro/taskbyfields"))
            buildSubjects(body);
        else if (type == QLatin1String("vessaro/status"))
            buildMatrix(body);
        else if (type == QLatin1String("vessaro/qcproblem"))
            buildQcProblem(body);
        else if (type == QLatin1String("vessaro/study-users"))
            buildStudyUsers(body);
        else
            known = false;
    } else {
        static const QStringList types = { "vessaro/newrecordcount", "vessaro/getrouterids", "vessaro/taskbyfields",
            "vessaro/status", "vessaro/qcproblem", "vessaro/study-users" };
        known = types.contains(type);
        if (known && reply->status != 404)
            error = reply->message;
    }
    if (!known)
        return ViewPage::event(e);
    emit RequestProcessed(reply->status);
    if (!error.isEmpty())
        emit RequestError(error);
    return true;
}

void StatusForm::buildMatrix(QTextStream &stream)
{
    if (statusWidget)
        statusWidget->load(stream);
}

void StatusForm::buildStudyUsers(QTextStream &stream)
{
    if (statusWidget)
        statusWidget->loadStudyUsers(stream);
}

void StatusForm::buildRouterCount(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    routerCount = 0;
    QString line;
    if (stream.readLineInto(&line) && stream.readLineInto(&line))
        routerCount = line.trimmed().toInt();
    routerVal->setText(QString::number(routerCount));
}

void StatusForm::buildNewRecordCount(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line)) {
        const int value = line.section(QLatin1Char(' '), 1, 1).toInt();
        if (line.startsWith(QLatin1String("locked")))
            pagesInUse = value;
        else
            newRecordCount = value;
    }
    faxVal->setText(QString::number(newRecordCount + pagesInUse));
    useLbl->setText(tr("(includes %1 pages in use)").arg(pagesInUse));
}

void StatusForm::buildQcProblem(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QMap<int, int> counts;
    if (study)
        for (int code : study->qcProbMap.getSortedCodeList(true))
            counts.insert(code, 0);
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.simplified();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || !line.contains(QLatin1Char('|')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        counts.insert(f.at(0).trimmed().toInt(), f.value(1).trimmed().toInt());
    }
    probView->setCodeCounts(counts);
}

void StatusForm::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella") + tr(" - Error"));
    // The server's text is shown as it came, never as markup.
    box.setMesg(text.toHtmlEscaped(), true);
    box.setIcon(QMessageBox::Critical);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

void StatusForm::updateSumTable(const QStringList &values)
{
    for (int i = 0; i < values.size() && i < sumTable->rowCount(); ++i)
        if (QTableWidgetItem *item = sumTable->item(i, 1))
            item->setText(values.at(i));
}

void StatusForm::slotReset()
{
    pidVal->setEnabled(true);
    for (QLineEdit *f : { sidVal, sidVa2, pidVal, vstVal, pltVal, taskVal })
        f->clear();
    statusWidget->clear();
    msgLbl->clear();
    plateSpec = visitSpec = pidSpec = siteSpec = QStringLiteral("*");
    use_criteria_pids = false;
    criteriaSpec.clear();
    criteria.clear();
    criteriaPids = QStringLiteral("*");
    subjectForm->clear();
    criteriaLbl->hide();
    QStringList empty;
    for (int i = 0; i < sumTable->rowCount(); ++i)
        empty << QString();
    updateSumTable(empty);
    if (statusMenu) {
        statusMenu->setEnableSave(false);
        statusMenu->setEnablePrint(false);
    }
    printEnabled = false;
}

void StatusForm::showStatus(bool statusView)
{
    has_mgr_perm = statusView;
    QPalette pal = dispArea->palette();
    pal.setBrush(QPalette::All, QPalette::Window, statusView ? palette().brush(QPalette::Window) : QBrush(Qt::white));
    dispArea->setPalette(pal);
    if (statusView) {
        for (QWidget *w : std::initializer_list<QWidget *> { chartSp, chartFm, sumLbl, usrFm, dashFm })
            w->hide();
        mgrFm->show();
    } else {
        delete recordChartView;
        delete queryChartView;
        delete reasonChartView;
        recordChartView = queryChartView = reasonChartView = nullptr;
        mgrFm->hide();
        for (QWidget *w : std::initializer_list<QWidget *> { dashFm, usrFm, sumLbl, chartFm, chartSp })
            w->show();
    }
}

void StatusForm::fitProblemView()
{
    probView->setMinimumHeight(qMax(probView->getFullHeight(), sumTable->height()) + 20);
}

void StatusForm::fitHelpText(bool afterToggle)
{
    if (!sHelpTxt->isVisible())
        return;
    const int d = afterToggle
        ? usrFm->height() - chartSp->height() - probView->minimumHeight() - qcProbBtnFm->height() - 18
        : usrFm->height() - chartSp->height() - probView->height() - qcProbBtnFm->height() - 20;
    if (d > 0)
        sHelpTxt->setMinimumHeight(d);
}

void StatusForm::slotAllQcToggled()
{
    fitProblemView();
    fitHelpText(true);
}

void StatusForm::slotGotoEdcTab(int view)
{
    if (view == 6 && dataWin && !dataWin->closeSite()) {
        if (statusMenu)
            statusMenu->setCurrentView(8);
        return;
    }
    emit GotoEdcTab(view);
}

void StatusForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->exec(QCursor::pos());
}

bool StatusForm::eventFilter(QObject *watched, QEvent *e)
{
    const bool field
        = watched == sidVal || watched == pidVal || watched == vstVal || watched == pltVal || watched == taskVal;
    switch (e->type()) {
    case QEvent::KeyPress: {
        const QString text = static_cast<QKeyEvent *>(e)->text();
        if (text == QLatin1String("&") || text == QLatin1String("|")) {
            systemBeep();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == routerVal && routerCount > 0) {
            msgLbl->clear();
            launchRouter();
        } else if (watched == faxVal && newRecordCount > 0) {
            msgLbl->clear();
            launchFaxView(newRecordCount);
        }
        break;
    case QEvent::FocusIn:
        if (field && editMenu)
            editMenu->attachWidget(static_cast<QWidget *>(watched));
        break;
    case QEvent::FocusOut:
        if (editMenu)
            editMenu->attachWidget(nullptr);
        break;
    case QEvent::MouseButtonPress:
        if (watched == sidBt2)
            slotSiteLookup();
        else if (watched == updateBt2)
            slotUpdate();
        else
            linkPressed(watched);
        break;
    case QEvent::Enter:
    case QEvent::Leave: {
        const bool enter = e->type() == QEvent::Enter;
        if (watched == sidBt2) {
            QPalette pal = sidBt2->palette();
            pal.setBrush(QPalette::All, QPalette::Window, enter ? QColor(100, 149, 237) : QColor(104, 128, 164));
            sidBt2->setPalette(pal);
        } else if (isLink(watched) || watched == updateBt2) {
            auto *label = static_cast<QLabel *>(watched);
            QFont font = label->font();
            font.setUnderline(enter);
            label->setFont(font);
        }
        break;
    }
    case QEvent::Paint:
        if (watched == dashFm)
            paintDashFrame();
        break;
    case QEvent::Resize:
        if (watched == chartFm)
            fitHelpText(false);
        break;
    default:
        break;
    }
    return ViewPage::eventFilter(watched, e);
}
