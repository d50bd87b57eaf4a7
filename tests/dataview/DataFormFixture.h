#pragma once

// The Data page on a signed-in demo session: a DataForm bound to the study,
// its task set and trigger queue, with the page's own record tree in the
// place of the tree session's, so that the tree session's helpers walk it.
// Optionally the study's edit checks (and checks a test adds) are compiled
// and reach the page as in the program.

#include "TreeFixture.h"

#include "app/menus/DataMenu.h"
#include "batch/BatchEC.h"
#include "dataview/DataForm.h"
#include "dataview/EcPageBridge.h"
#include "dataview/ImgView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "editcheck/EcTree.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "editcheck/StreamEncoder.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "media/gui/MediaManager.h"
#include "model/Field.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>

struct DataFormSession : TreeSession
{
    QMenuBar bar;
    std::unique_ptr<DataMenu> menu;
    MediaManager media;
    std::unique_ptr<EcTrigger> trigger;
    std::unique_ptr<DataForm> form;
    std::unique_ptr<EcGuiWindows> ecWindows;
    EcPageBridge ecPage;
    bool checksLoaded = false;

    // Signs in, loads the study and binds the page. With `checks` not null
    // the demo study's edit checks are compiled first, those that `checks`
    // defines again replaced by its own.
    bool open(quint16 port, const QByteArray &checks = QByteArray(), const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        if (!openStudy(port, user, password))
            return false;
        task = std::make_unique<EdcTask>(study.get());
        // The task set's own choice of mode: checks run on its pages.
        task->workModeChosen = true;
        trigger = std::make_unique<EcTrigger>(study.get(), db.get(), study->getUserPerm());
        if (!checks.isNull() && !loadChecks(checks))
            return false;
        menu = std::make_unique<DataMenu>(&bar);
        form = std::make_unique<DataForm>(menu.get(), &media);
        if (ecWindows)
            ecWindows->setPageWindows(form.get(), nullptr);
        // The checks reach the Data page's query and reason dialogs.
        ecPage.setDataPage(form.get());
        form->setStudy(study.get(), 0, task.get(), trigger.get(), QString());
        form->setLockMode(EDC_LOCK_PATIENT);
        tree.reset(form->recordTree());
        form->resize(1200, 800);
        form->show();
        return true;
    }

    ~DataFormSession()
    {
        // The tree belongs to the page.
        (void)tree.release();
        ModalSeam::clear();
        form.reset();
        trigger.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        if (checksLoaded) {
            EDC::setEcHandler(nullptr);
            BATCH::setBatchHandler(nullptr);
            delete edcec_handler;
            delete batch_handler;
            edcec_handler = nullptr;
            batch_handler = nullptr;
            free_code();
            reset_exec_data();
        }
        ecWindows.reset();
    }

    bool loadChecks(const QByteArray &extra)
    {
        QFile demo(QStringLiteral(OST_DEMO_SEED "/studies/254/editchecks.src"));
        if (!demo.open(QIODevice::ReadOnly))
            return false;
        exec_data.trace = 0;
        free_code();
        reset_exec_data();
        EDC::setBatchEditMode(false);
        buildECschema(study.get());
        // A check the test defines takes the place of the demo's of that name.
        QByteArray source = demo.readAll();
        static const QRegularExpression defined(QStringLiteral("edit\\s+(\\w+)\\s*\\("));
        for (auto it = defined.globalMatch(QString::fromUtf8(extra)); it.hasNext();) {
            const QByteArray name = it.next().captured(1).toUtf8();
            const QByteArray from = QByteArray("edit ").append(name).append('(');
            const QByteArray to = QByteArray("edit ").append(name).append("_demo(");
            source.replace(from, to);
        }
        QByteArray program = StreamEncoder::encode(source + "\n" + extra, "demo.ec");
        if (compile_edcec(program, nullptr) != 0)
            return false;
        checksLoaded = true;
        ecWindows = std::make_unique<EcGuiWindows>(nullptr);
        ecWindows->setStudy(study.get());
        ecWindows->setPage(&ecPage);
        edcec_handler->setWindows(ecWindows.get());
        edcec_handler->setEdcTask(task.get());
        edcec_handler->setEcTrigger(trigger.get());
        edcec_handler->setStudy(study.get());
        edcec_handler->setUserPerm(study->getUserPerm());
        return true;
    }

    // Opens the page as a click in the tree does; a page whose values the
    // canvas wrote in their fields' formats says so in a window first.
    RecordTreeItem *openPage(int siteNumber, qint64 id, int visit, int plate)
    {
        RecordTreeItem *siteItem = tree->findSite(siteNumber);
        RecordTreeItem *known = siteItem ? tree->findPatient(siteItem, id) : nullptr;
        RecordTreeItem *patient = siteItem && tree->isItemExpanded(siteItem) && known && tree->isItemExpanded(known)
            ? known
            : openPatient(siteNumber, id);
        RecordTreeItem *p = page(patient, visit, plate);
        if (!p)
            return nullptr;
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        tree->slotAboutToChange(p);
        ModalSeam::clear();
        return form->openPage() == p ? p : nullptr;
    }

    // The patient item of a page item.
    static RecordTreeItem *patientOf(QTreeWidgetItem *page)
    {
        return page && page->parent() ? static_cast<RecordTreeItem *>(page->parent()->parent()) : nullptr;
    }

    ImgView *view() const { return form->imageView(); }
    DataWidget *canvas() const { return form->imageView()->dataWidget(); }

    // The field editor of the open page for a field's alias.
    FieldWidget *field(const QString &name) const
    {
        DataWidget *c = canvas();
        for (int i = 0; c && i < c->fieldCount(); ++i) {
            FieldWidget *w = c->getFieldWidget(i);
            if (w && w->field && w->field->getName() == name)
                return w;
        }
        return nullptr;
    }

    // Types a value into a field of the open page as a change to save.
    bool setValue(const QString &name, const QString &value)
    {
        FieldWidget *w = field(name);
        if (!w)
            return false;
        w->setFieldValue(value);
        w->setValueChanged(true);
        view()->valueChanged = true;
        return true;
    }
};
