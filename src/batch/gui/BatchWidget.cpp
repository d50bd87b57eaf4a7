#include "batch/gui/BatchWidget.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchFiles.h"
#include "batch/BatchList.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"
#include "widgets/LookForm.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString serverFolder = QStringLiteral("VX:");

// The number before the first blank of a level item ("3 - Verified").
int leadingNumber(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toInt();
}

void setChecked(QRadioButton *yes, QRadioButton *no, bool first)
{
    (first ? yes : no)->setChecked(true);
}

int whichOf(const QCheckBox *data, const QCheckBox *msg, const QCheckBox *qc)
{
    return (data->isChecked() ? 1 : 0) | (msg->isChecked() ? 2 : 0) | (qc->isChecked() ? 4 : 0);
}

void showWhich(int which, QCheckBox *data, QCheckBox *msg, QCheckBox *qc)
{
    if (which & 1)
        data->setChecked(true);
    if (which & 2)
        msg->setChecked(true);
    if (which & 4)
        qc->setChecked(true);
}

// A set bit whose box is unticked, or no bit while a box is ticked; a box
// ticked beside a stored set is no difference.
bool whichDiffers(int which, const QCheckBox *data, const QCheckBox *msg, const QCheckBox *qc, bool withMsg)
{
    if (((which & 1) && !data->isChecked()) || ((which & 4) && !qc->isChecked())
        || (withMsg && (which & 2) && !msg->isChecked()))
        return true;
    const bool anyBox = data->isChecked() || qc->isChecked() || (withMsg && msg->isChecked());
    return which == 0 && anyBox;
}

bool whenDiffers(int when, const QRadioButton *changes, const QRadioButton *all)
{
    return (when == 0 && all->isChecked()) || (when == 1 && changes->isChecked());
}

QString trimmedStar(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    return text == QLatin1String("*") ? QString() : text;
}

} // namespace

BatchWidget::BatchWidget(int id, const QString &name, QWidget *parent)
    : QWidget(parent)
    , batchId(id)
{
    setupUi(this);
    batchName->setText(name);

    QPalette red = mesgLbl->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(group, QPalette::WindowText, Qt::red);
    mesgLbl->setPalette(red);
    mesgLbl->clear();
    appMsgCk->hide();
    pidBtn->hide();
    sortBtn->hide();
    criteriaLbl->hide();
    idrfCk->setChecked(false);
    idrfFm->setEnabled(false);
    keyFm->setEnabled(true);
    mainLayout->setSpacing(12);
    // The level choices come with the study, after the editor was first
    // measured: the box measures them whenever they change (setStudy).
    appLevelBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The first column's labels and the IDRF box share one width, and so do
    // the boxes of the "which" and "when" rows, so that the editors line up.
    QList<QWidget *> firstColumn = findChildren<QWidget *>(QRegularExpression(QStringLiteral("^lbl_\\d+$")));
    firstColumn << idrfCk;
    int width = 0;
    for (QWidget *w : firstColumn)
        width = qMax(width, w->sizeHint().width());
    for (QWidget *w : firstColumn)
        w->setMinimumWidth(width);
    const QList<QAbstractButton *> choices { appDataCk, appQcCk, appChangeCk, appAllCk, logDataCk, logQcCk, logMsgCk,
        logChangeCk, logAllCk, odrfDataCk, odrfQcCk, odrfMsgCk, odrfChangeCk, odrfAllCk, logWriteCk, logCreateCk,
        odrfWriteCk, odrfCreateCk, finalCk, incompCk, pendCk };
    width = 0;
    for (QAbstractButton *b : choices)
        width = qMax(width, b->sizeHint().width());
    for (QAbstractButton *b : choices)
        b->setMinimumWidth(width);

    connect(idrfCk, &QCheckBox::stateChanged, this, &BatchWidget::slotSelectionChanged);
    connect(batchName, &QLineEdit::textChanged, this, &BatchWidget::BatchNameChanged);
    connect(appLevelBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &BatchWidget::slotUpdateLevelInfo);
    connect(lvlBtn, &QToolButton::clicked, this, &BatchWidget::slotLevelLookup);
    connect(vstBtn, &QToolButton::clicked, this, &BatchWidget::slotVisitLookup);
    connect(pltBtn, &QToolButton::clicked, this, &BatchWidget::slotPlateLookup);
    connect(idrfBtn, &QToolButton::clicked, this, &BatchWidget::slotSelectIdrf);
    connect(odrfBtn, &QToolButton::clicked, this, &BatchWidget::slotSelectOdrf);
    connect(logFileBtn, &QToolButton::clicked, this, &BatchWidget::slotSelectLogfile);
}

BatchWidget::~BatchWidget() = default;

QString BatchWidget::studyFolder() const
{
    return study ? study->studyDir : QString();
}

void BatchWidget::setStudy(Study *s)
{
    study = s;
    appLevelBox->clear();
    if (!s) {
        slotUpdateLevelInfo();
        return;
    }
    // The levels the user may sign off at, and 0: no change of level.
    QList<int> levels;
    if (s->getUserPerm() && !s->studyReadOnly)
        levels = s->getUserPerm()->signOffLevels();
    levels << 0;
    const QSignalBlocker block(appLevelBox);
    for (int n = 0; n <= 7; ++n) {
        if (!levels.contains(n))
            continue;
        const QString label = s->levelLabels.value(unsigned(n));
        appLevelBox->addItem(label.isEmpty() ? QString::number(n) : QString::number(n) + QStringLiteral(" - ") + label);
    }
    appLevelBox->setCurrentIndex(0);
    // A squeezed editor column never cuts a level's label.
    appLevelBox->setMinimumWidth(appLevelBox->sizeHint().width());
    slotUpdateLevelInfo();
    // The boxes around the level row measure again now, so that the editor's
    // minimum width counts the labels before the page sizes its column.
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    for (QWidget *w = appLevelBox->parentWidget(); w && w != this; w = w->parentWidget())
        w->updateGeometry();
}

void BatchWidget::setCtlPath(const QString &path)
{
    ctlDir.clear();
    ctlOnServer = false;
    if (path.startsWith(serverFolder)) {
        ctlOnServer = true;
        ctlDir = serverFolder;
    } else if (!path.isEmpty()) {
        ctlDir = QFileInfo(path).absolutePath();
    }
}

void BatchWidget::setBatch(Batch *b)
{
    slotClear();
    batch = b;
    populate(b);
}

void BatchWidget::populate(Batch *b)
{
    if (!b)
        return;
    batchId = b->id;
    batchName->setText(b->name);
    batchDesc->setText(b->description);
    batchTitle->setText(b->title);
    if (const BatchAction *a = b->action) {
        if (const BatchActionApply *apply = a->apply) {
            showWhich(apply->which, appDataCk, appMsgCk, appQcCk);
            if (apply->when == 1 || apply->when == 0)
                setChecked(appAllCk, appChangeCk, apply->when == 1);
            for (int i = 0; i < appLevelBox->count(); ++i) {
                if (leadingNumber(appLevelBox->itemText(i)) == apply->level) {
                    appLevelBox->setCurrentIndex(i);
                    break;
                }
            }
        }
        if (const BatchActionLog *log = a->log) {
            showWhich(log->which, logDataCk, logMsgCk, logQcCk);
            if (log->when == 1 || log->when == 0)
                setChecked(logAllCk, logChangeCk, log->when == 1);
            logFile->setText(log->file);
            if (log->share)
                logShareCk->setChecked(true);
            setChecked(logCreateCk, logWriteCk, log->createMode);
            if (log->history)
                logHistCk->setChecked(true);
        }
        if (const BatchActionOdrf *odrf = a->odrf) {
            showWhich(odrf->which, odrfDataCk, odrfMsgCk, odrfQcCk);
            if (odrf->when == 1 || odrf->when == 0)
                setChecked(odrfAllCk, odrfChangeCk, odrf->when == 1);
            odrfFile->setText(odrf->file);
            if (odrf->share)
                odrfShareCk->setChecked(true);
            setChecked(odrfCreateCk, odrfWriteCk, odrf->createMode);
        }
    }
    if (BatchCriteria *c = b->criteria) {
        if (!c->sort.isEmpty())
            sortVal->setText(c->sort.join(QLatin1Char(';')));
        if (!c->edits.isEmpty())
            editVal->setText(c->edits.join(QLatin1Char(',')));
        const QString statuses = c->statuses.toLower();
        if (statuses.contains(QLatin1String("final")))
            finalCk->setChecked(true);
        if (statuses.contains(QLatin1String("incomplete")))
            incompCk->setChecked(true);
        if (statuses.contains(QLatin1String("pending")))
            pendCk->setChecked(true);
        lvlVal->setText(c->levels);
        pidVal->setText(c->patients);
        pltVal->setText(c->plates);
        vstVal->setText(c->visits);
        crtVal->setText(c->creates);
        mdfVal->setText(c->modifies);
        if (c->idrf.isEmpty()) {
            c->useCriteria = true;
            idrfCk->setChecked(false);
        } else {
            c->useCriteria = false;
            idrfCk->setChecked(true);
            idrfFile->setText(c->idrf);
        }
    }
    // A text longer than its field is read from its start, not its end.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setCursorPosition(0);
}

int BatchWidget::currentLevel() const
{
    return appLevelBox->count() ? leadingNumber(appLevelBox->currentText()) : 0;
}

QString BatchWidget::checkedStatuses() const
{
    QStringList words;
    if (finalCk->isChecked())
        words << QStringLiteral("final");
    if (incompCk->isChecked())
        words << QStringLiteral("incomplete");
    if (pendCk->isChecked())
        words << QStringLiteral("pending");
    return words.join(QLatin1Char(','));
}

QString BatchWidget::checkedStatusCodes() const
{
    QStringList codes;
    if (finalCk->isChecked())
        codes << QStringLiteral("1");
    if (incompCk->isChecked())
        codes << QStringLiteral("2");
    if (pendCk->isChecked())
        codes << QStringLiteral("3");
    return codes.join(QLatin1Char(','));
}

Batch *BatchWidget::getBatch()
{
    const QString folder = studyFolder();
    const QString drfDir = folder + QStringLiteral("/drf/");
    const QString batchDir = folder + QStringLiteral("/batch/");
    auto *b = new Batch(batchId);
    b->name = batchName->text().trimmed();
    b->description = batchDesc->text().trimmed();
    b->title = batchTitle->text().trimmed();
    b->drfDir = drfDir;
    b->batchDir = batchDir;

    auto *action = new BatchAction;
    action->apply = new BatchActionApply;
    action->log = new BatchActionLog;
    action->odrf = new BatchActionOdrf;
    b->setAction(action);
    auto *criteria = new BatchCriteria;
    b->setCriteria(criteria);
    action->odrf->drfPrefix = drfDir;
    action->odrf->batchPrefix = batchDir;
    action->odrf->folder = ctlDir;
    action->log->batchPrefix = batchDir;
    action->log->folder = ctlDir;
    criteria->batchDir = batchDir;
    criteria->drfDir = drfDir;
    criteria->ctlDir = ctlDir;

    BatchActionApply *apply = action->apply;
    apply->which = whichOf(appDataCk, appMsgCk, appQcCk);
    apply->when = appAllCk->isChecked() ? 1 : 0;
    apply->level = currentLevel();

    BatchActionLog *log = action->log;
    log->which = whichOf(logDataCk, logMsgCk, logQcCk);
    log->when = logAllCk->isChecked() ? 1 : 0;
    log->share = logShareCk->isChecked();
    log->history = logHistCk->isChecked();
    const QString logName = ChosenName::of(logFile);
    log->setFile(logName, false, false);
    if (log->file != logName)
        logFile->setText(log->file);
    log->createMode = logCreateCk->isChecked();

    BatchActionOdrf *odrf = action->odrf;
    odrf->which = whichOf(odrfDataCk, odrfMsgCk, odrfQcCk);
    odrf->when = odrfAllCk->isChecked() ? 1 : 0;
    odrf->share = odrfShareCk->isChecked();
    const QString odrfName = ChosenName::of(odrfFile);
    odrf->setFile(odrfName);
    if (odrf->file != odrfName)
        odrfFile->setText(odrf->file);
    odrf->createMode = odrfCreateCk->isChecked();

    criteria->setSort(getSort());
    if (idrfCk->isChecked()) {
        const QString idrfName = ChosenName::of(idrfFile);
        criteria->setFile(idrfName);
        if (criteria->idrf != idrfName)
            idrfFile->setText(criteria->idrf);
    } else {
        const QString statuses = checkedStatuses();
        if (!statuses.isEmpty())
            criteria->setStatuses(statuses);
        criteria->setLevels(getLevels());
        criteria->setPatients(getPatients());
        criteria->setVisits(getVisits());
        criteria->setPlates(getPlates());
        criteria->setCreates(getCreates());
        criteria->setModifies(getModifies());
    }
    criteria->setEdits(editVal->text().trimmed());
    return b;
}

bool BatchWidget::isChanged()
{
    if (!batch)
        return true;
    if (batchName->text().trimmed() != batch->name || batchDesc->text().trimmed() != batch->description
        || batchTitle->text().trimmed() != batch->title)
        return true;

    if (const BatchCriteria *c = batch->criteria) {
        if (ChosenName::of(idrfFile) != c->idrf || getPatients() != c->patients || getVisits() != c->visits
            || getPlates() != c->plates || getLevels() != c->levels || getCreates() != c->creates
            || getModifies() != c->modifies || getSort() != c->sort.join(QLatin1Char(';'))
            || getEditChecks() != c->edits.join(QLatin1Char(',')) || checkedStatuses() != c->statuses)
            return true;
    } else if (!getSort().isEmpty() || !getPatients().isEmpty() || !getVisits().isEmpty() || !getPlates().isEmpty()
        || !getCreates().isEmpty() || !getModifies().isEmpty() || !getLevels().isEmpty() || !getEditChecks().isEmpty()
        || !ChosenName::of(idrfFile).isEmpty() || !checkedStatuses().isEmpty()) {
        return true;
    }

    const BatchAction *a = batch->action;
    if (const BatchActionApply *apply = a ? a->apply : nullptr) {
        if (whichDiffers(apply->which, appDataCk, appMsgCk, appQcCk, false)
            || whenDiffers(apply->when, appChangeCk, appAllCk) || apply->level != currentLevel())
            return true;
    } else if (appDataCk->isChecked() || appQcCk->isChecked() || appAllCk->isChecked() || currentLevel() != 0) {
        return true;
    }

    if (const BatchActionOdrf *odrf = a ? a->odrf : nullptr) {
        if (whichDiffers(odrf->which, odrfDataCk, odrfMsgCk, odrfQcCk, true)
            || whenDiffers(odrf->when, odrfChangeCk, odrfAllCk) || ChosenName::of(odrfFile) != odrf->file
            || odrf->share != odrfShareCk->isChecked() || odrf->createMode != odrfCreateCk->isChecked())
            return true;
    } else if (!ChosenName::of(odrfFile).isEmpty() || odrfDataCk->isChecked() || odrfMsgCk->isChecked()
        || odrfQcCk->isChecked() || odrfAllCk->isChecked() || odrfShareCk->isChecked() || odrfCreateCk->isChecked()) {
        return true;
    }

    if (const BatchActionLog *log = a ? a->log : nullptr) {
        if (whichDiffers(log->which, logDataCk, logMsgCk, logQcCk, true)
            || whenDiffers(log->when, logChangeCk, logAllCk) || ChosenName::of(logFile) != log->file
            || log->share != logShareCk->isChecked() || log->createMode != logCreateCk->isChecked()
            || log->history != logHistCk->isChecked())
            return true;
    } else if (!ChosenName::of(logFile).isEmpty() || logDataCk->isChecked() || logMsgCk->isChecked()
        || logQcCk->isChecked() || logAllCk->isChecked() || logShareCk->isChecked() || logCreateCk->isChecked()
        || logHistCk->isChecked()) {
        return true;
    }
    return false;
}

bool BatchWidget::verifyBatch(QString &errors, QString &summary, bool &applies)
{
    errors.clear();
    summary.clear();
    criteriaGiven = false;
    applies = appDataCk->isChecked() || appQcCk->isChecked();
    summary = tr("  by data records") + QLatin1Char('\n');
    const int startYear = study ? study->getStartYear() : 0;
    const QString folder = studyFolder();
    bool clean = true;
    QStringList faults;
    const auto fault = [&](const QString &message) {
        faults << message;
        clean = false;
    };

    // 1 and 2: the files the run writes.
    const QString logName = ChosenName::of(logFile);
    if (!logName.isEmpty()) {
        const bool create = logCreateCk->isChecked();
        switch (checkFile(logName, folder + QStringLiteral("/batch/"), ctlDir, create, ctlOnServer, false)) {
        case 1:
            fault(tr("- no permission to write to LOG file '%1'").arg(logName));
            break;
        case 2:
            fault(tr("- unable to open LOG file '%1' for mode 'create'").arg(logName));
            break;
        case 3:
            fault(tr("- invalid LOG file path '%1'").arg(logName));
            break;
        case 4:
            fault(tr("- invalid LOG file name '%1'").arg(logName));
            break;
        case 0:
            if (create && ctlOnServer && !logName.startsWith(QLatin1Char('/')) && svrLogList
                && svrLogList->contains(logName))
                fault(tr("- unable to open LOG file '%1' for mode 'create'").arg(logName));
            break;
        default:
            break;
        }
    }
    const QString odrfName = ChosenName::of(odrfFile);
    if (odrfName.isEmpty()) {
        if (odrfDataCk->isChecked() || odrfQcCk->isChecked() || odrfMsgCk->isChecked())
            fault(tr("- no ODRF was specified for batch output"));
    } else if (!odrfName.endsWith(QLatin1String(".drf"), Qt::CaseInsensitive)) {
        fault(tr("- invalid ODRF file name '%1'").arg(odrfName));
    } else {
        const bool create = odrfCreateCk->isChecked();
        switch (checkFile(odrfName, folder + QStringLiteral("/drf/"), ctlDir, create, ctlOnServer, false)) {
        case 1:
            fault(tr("- no permission to write to ODRF file '%1'").arg(odrfName));
            break;
        case 2:
            fault(tr("- unable to open ODRF file '%1' for mode 'create'").arg(odrfName));
            break;
        case 3:
            fault(tr("- invalid ODRF file path '%1'").arg(odrfName));
            break;
        case 4:
            fault(tr("- invalid ODRF file name '%1'").arg(odrfName));
            break;
        case 0:
            if (create && ctlOnServer && !odrfName.startsWith(QLatin1Char('/')) && svrDrfList
                && svrDrfList->contains(odrfName))
                fault(tr("- unable to open ODRF file '%1' for mode 'create'").arg(odrfName));
            break;
        default:
            break;
        }
    }

    // 3: the order.
    const QString sort = getSort();
    if (!sort.isEmpty()) {
        BatchCriteria check;
        if (!check.setSort(sort))
            fault(tr("- invalid sort specified"));
    }

    // 4 to 10: the key criteria; their lines join the summary only while
    // nothing was found wrong.
    const auto line = [&](const QString &text) {
        if (clean)
            summary += text + QLatin1Char('\n');
    };
    const QString patients = getPatients();
    if (!patients.isEmpty()) {
        criteriaGiven = true;
        Q_UINT64RangeList list;
        unsigned int pos = 0;
        if (!list.updateList(patients, pos))
            fault(tr("- invalid patient specified"));
        line(QStringLiteral("   patients=") + patients);
    }
    const struct
    {
        QString text;
        unsigned int low;
        unsigned int high;
        const char *fault;
        const char *label;
    } ranges[] = {
        { getVisits(), 0, 65535, QT_TR_NOOP("- invalid assessment specified"), "   visits=" },
        { getPlates(), 1, 501, QT_TR_NOOP("- invalid page specified"), "   plates=" },
        { getLevels(), 0, 7, QT_TR_NOOP("- invalid level specified"), "   levels=" },
    };
    for (const auto &r : ranges) {
        if (r.text.isEmpty())
            continue;
        criteriaGiven = true;
        if (!batchRangeWithin(r.text, r.low, r.high))
            fault(tr(r.fault));
        line(QLatin1String(r.label) + r.text);
    }
    const struct
    {
        QString text;
        const char *fault;
        const char *label;
    } dates[] = {
        { getCreates(), QT_TR_NOOP("- invalid creation specified"), "   creation=" },
        { getModifies(), QT_TR_NOOP("- invalid modification specified"), "   modification=" },
    };
    for (const auto &d : dates) {
        if (d.text.isEmpty())
            continue;
        criteriaGiven = true;
        if (!batchDatesValid(d.text, startYear))
            fault(tr(d.fault));
        line(QLatin1String(d.label) + batchDatesToday(d.text, startYear));
    }
    const QString codes = checkedStatusCodes();
    if (!codes.isEmpty() && codes.count(QLatin1Char(',')) < 2) {
        criteriaGiven = true;
        line(QStringLiteral("   status=") + recStatusToLabels(codes));
    }
    const QString edits = getEditChecks();
    const QString editLine = QStringLiteral("   edit checks=") + edits + QLatin1Char('\n');
    if (!edits.isEmpty()) {
        criteriaGiven = true;
        summary += editLine;
    }

    // 12: an input retrieval file in place of the key criteria.
    if (idrfCk->isChecked()) {
        summary = edits.isEmpty() ? QString() : editLine;
        const QString name = ChosenName::of(idrfFile);
        if (name.isEmpty()) {
            fault(tr("- no DRF was specified for batch criteria"));
        } else {
            const QString resolved = getFile(name, folder + QStringLiteral("/drf/"), ctlDir, ctlOnServer);
            if (resolved.isEmpty()) {
                fault(tr("- invalid IDRF name '%1'").arg(name));
            } else if (ctlOnServer) {
                if (!svrDrfList || svrDrfList->contains(resolved)) {
                    criteriaGiven = true;
                    summary += tr("   IDRF=%1 (study server)").arg(resolved) + QLatin1Char('\n');
                    summary += tr("    DRF description: ") + tr("(none)") + QLatin1Char('\n');
                } else {
                    fault(tr("- IDRF name '%1' does not exist").arg(resolved));
                }
            } else {
                QFile f(resolved);
                if (!f.open(QIODevice::ReadOnly)) {
                    fault(tr("- unable to open DRF '%1'").arg(resolved));
                } else {
                    QTextStream in(&f);
                    QStringList kept;
                    int comments = 0;
                    QString keyLine;
                    bool keyLineRead = false;
                    while (!in.atEnd()) {
                        const QString text = in.readLine();
                        if (!text.startsWith(QLatin1Char('#'))) {
                            keyLine = text;
                            keyLineRead = true;
                            break;
                        }
                        if (++comments > 5)
                            continue;
                        QString comment = text.mid(1).simplified();
                        if (comment.isEmpty())
                            continue;
                        if (comments == 1)
                            comment.replace(QLatin1Char('|'), QLatin1Char('\n'));
                        kept << comment;
                    }
                    if (keyLineRead && keyLine.count(QLatin1Char('|')) >= 2) {
                        criteriaGiven = true;
                        QString description = kept.join(QLatin1Char('\n'));
                        description = description.isEmpty() ? tr("(none)")
                                                            : QStringLiteral("\n     ")
                                + description.replace(QLatin1Char('\n'), QStringLiteral("\n     "));
                        summary += tr("   IDRF=%1 (my computer)").arg(resolved) + QLatin1Char('\n');
                        summary += tr("    DRF description: ") + description + QLatin1Char('\n');
                    } else {
                        fault(tr("- '%1' is not a valid DRF").arg(resolved));
                    }
                }
            }
        }
    }
    errors = faults.join(QLatin1Char('\n'));
    return clean;
}

QString BatchWidget::getBatchName() const
{
    return batchName->text().trimmed();
}

void BatchWidget::setBatchName(const QString &name)
{
    batchName->setText(name);
}

QString BatchWidget::getPatients() const
{
    return trimmedStar(pidVal);
}

QString BatchWidget::getVisits() const
{
    return trimmedStar(vstVal);
}

QString BatchWidget::getPlates() const
{
    return trimmedStar(pltVal);
}

QString BatchWidget::getLevels() const
{
    return trimmedStar(lvlVal);
}

QString BatchWidget::getCreates() const
{
    return trimmedStar(crtVal);
}

QString BatchWidget::getModifies() const
{
    return trimmedStar(mdfVal);
}

QString BatchWidget::getEditChecks() const
{
    return editVal->text().trimmed();
}

QString BatchWidget::getSort() const
{
    QString text = sortVal->text().trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    text.remove(QLatin1Char(' '));
    return text;
}

void BatchWidget::slotClear()
{
    for (QLineEdit *edit : { batchTitle, batchDesc, logFile, odrfFile, sortVal, idrfFile, lvlVal, pidVal, vstVal,
             pltVal, crtVal, mdfVal, editVal })
        edit->clear();
    for (QCheckBox *box : { appDataCk, appQcCk, appMsgCk, logDataCk, logQcCk, logMsgCk, odrfDataCk, odrfQcCk, odrfMsgCk,
             logShareCk, logHistCk, odrfShareCk, idrfCk, finalCk, incompCk, pendCk })
        box->setChecked(false);
    for (QRadioButton *radio : { appChangeCk, logChangeCk, odrfChangeCk, logWriteCk, odrfWriteCk })
        radio->setChecked(true);
    if (appLevelBox->count())
        appLevelBox->setCurrentIndex(0);
}

void BatchWidget::slotSelectionChanged()
{
    const bool byFile = idrfCk->isChecked();
    idrfFm->setEnabled(byFile);
    keyFm->setEnabled(!byFile);
}

void BatchWidget::slotUpdateLevelInfo()
{
    if (!appLevelBox->count()) {
        lvl_info->clear();
        return;
    }
    const int level = leadingNumber(appLevelBox->currentText());
    lvl_info->setText(level == 0 ? tr("- no changes to record level") : tr("- move record to level %1").arg(level));
}

void BatchWidget::showLookup(LookForm *look, QWidget *at)
{
    look->move(at->mapToGlobal(QPoint(at->width(), 0)));
    look->exec();
}

void BatchWidget::slotLevelLookup()
{
    if (!levelLook && study) {
        levelLook = new LookForm(this, true);
        levelLook->setWindowTitle(tr("Ostrella - Levels..."));
        QStringList values;
        for (int n = 0; n <= 7; ++n)
            values << QString::number(n) + QStringLiteral(" - ") + study->levelLabels.value(unsigned(n));
        levelLook->addValueList(values, false);
        connect(levelLook, &LookForm::ValueSelected, this, &BatchWidget::slotLevelSelected);
    }
    if (levelLook)
        showLookup(levelLook, lvlVal);
}

void BatchWidget::slotLevelSelected(const QString &value)
{
    if (!value.isEmpty())
        lvlVal->setText(value);
}

void BatchWidget::slotVisitLookup()
{
    if (!visitLook && study) {
        visitLook = new LookForm(this, true);
        visitLook->setWindowTitle(tr("Ostrella - Assessments..."));
        visitLook->addValueList(study->visitMap.getRangeLabels(), false);
        connect(visitLook, &LookForm::ValueSelected, this, &BatchWidget::slotVisitSelected);
    }
    if (visitLook)
        showLookup(visitLook, vstVal);
}

void BatchWidget::slotVisitSelected(const QString &value)
{
    if (!value.isEmpty())
        vstVal->setText(value);
}

void BatchWidget::slotPlateLookup()
{
    if (!plateLook && study) {
        plateLook = new LookForm(this, true);
        plateLook->setWindowTitle(tr("Ostrella - Pages..."));
        QStringList values;
        const EdcUserPerm *perm = study->getUserPerm();
        for (const Plate *p : study->getPlateListByValue(false)) {
            if (p->getNumber() == 501 || !perm || !perm->isPlateVisible(p->getNumber()))
                continue;
            values << QString::asprintf("%03u", p->getNumber()) + QStringLiteral(" - ") + p->description;
        }
        values.sort();
        plateLook->addValueList(values, false);
        connect(plateLook, &LookForm::ValueSelected, this, &BatchWidget::slotPlateValueSelected);
    }
    if (plateLook)
        showLookup(plateLook, pltVal);
}

void BatchWidget::slotPlateValueSelected(const QString &value)
{
    pltVal->setText(value);
}

QString BatchWidget::svrDrfLookup(bool forOutput)
{
    if (!svrDrfList)
        return QString();
    if (!drfLook) {
        drfLook = new LookForm(this, false);
        drfLook->setWindowTitle(tr("Ostrella - Select DRF from Study Server"));
    }
    drfLook->clear();
    drfLook->addValueList(*svrDrfList, true);
    QWidget *at = forOutput ? static_cast<QWidget *>(odrfBtn) : static_cast<QWidget *>(idrfBtn);
    drfLook->move(at->mapToGlobal(QPoint(at->width(), 0)));
    return drfLook->exec() == QDialog::Accepted ? drfLook->getValue() : QString();
}

QString BatchWidget::svrLogLookup()
{
    if (!svrLogList)
        return QString();
    if (!logLook) {
        logLook = new LookForm(this, false);
        logLook->setWindowTitle(tr("Ostrella - Select Log File from Study Server"));
    }
    logLook->clear();
    logLook->addValueList(*svrLogList, true);
    logLook->move(logFileBtn->mapToGlobal(QPoint(logFileBtn->width(), 0)));
    return logLook->exec() == QDialog::Accepted ? logLook->getValue() : QString();
}

void BatchWidget::slotSelectLogfile()
{
    QString name;
    if (ctlDir == serverFolder)
        name = svrLogLookup();
    else
        name = getSaveFileName(this, tr("Ostrella - Select XML Log File"), QString(), tr("XML File (*.xml)"));
    putChosenName(this, logFile, name);
    activateWindow();
}

void BatchWidget::slotSelectOdrf()
{
    QString name;
    if (ctlDir == serverFolder) {
        name = svrDrfLookup(true);
    } else {
        if (lastDrfDir.isEmpty())
            lastDrfDir = firstFolder();
        name = getSaveFileName(this, tr("Ostrella - Select Output DRF"), lastDrfDir, tr("DRF File (*.drf)"));
        if (!name.isEmpty())
            lastDrfDir = QFileInfo(name).absolutePath();
    }
    putChosenName(this, odrfFile, name);
    activateWindow();
}

void BatchWidget::slotSelectIdrf()
{
    QString name;
    if (ctlDir == serverFolder) {
        name = svrDrfLookup(false);
    } else {
        if (lastDrfDir.isEmpty())
            lastDrfDir = firstFolder();
        name = getOpenFileName(this, tr("Ostrella - Select Input DRF"), lastDrfDir, tr("DRF File (*.drf)"));
        if (!name.isEmpty())
            lastDrfDir = QFileInfo(name).absolutePath();
    }
    putChosenName(this, idrfFile, name);
    activateWindow();
}
