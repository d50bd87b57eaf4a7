#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/QcRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/ReplyQuery.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTextEdit>

// The Queries tab beside the Data tab in the real main window against the
// stand-in server: what a save from the Data tab brings into the open
// site's query items is what the server stored.
class QueriesTabRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The stored query line ("q|...") of the page's field, by the field's
    // place in the line (its eighth field); empty when there is none.
    QByteArray storedQuery(const QByteArray &keys, const QByteArray &field)
    {
        for (const QByteArray &line : server.storedPage(keys).split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (line.startsWith("q|") && f.size() > 8 && f.at(8) == field)
                return line.trimmed();
        }
        return QByteArray();
    }

    // The open site's query item of the page's field; null when there is
    // none.
    static QTreeWidgetItem *queryItem(QueryForm *queries, qint64 pid, int visit, int plate, int field)
    {
        const QString page
            = QString::asprintf("%019lld:%06d:%04d:%07d:", static_cast<long long>(pid), visit, plate, field);
        VXtreeWidget *tree = queries->tree();
        for (int s = 0; s < tree->topLevelItemCount(); ++s) {
            QTreeWidgetItem *site = tree->topLevelItem(s);
            for (int i = 0; i < site->childCount(); ++i)
                if (site->child(i)->text(QueryForm::COL_KEY).startsWith(page))
                    return site->child(i);
        }
        return nullptr;
    }

private slots:
    void cleanup()
    {
        VXdateTime::setClockForTests(QDateTime());
        ModalSeam::clear();
    }

    // The site user looks at the site's queries, replies on the Data tab to
    // the query on a page's visit date, saves (the Data tab moves on to the
    // next page) and chooses the Queries tab again: the query's item tells
    // the modification and the reply as the server stamped them, not as the
    // client's clock read when the reply was typed.
    void aSavedReplyShowsTheStampsTheServerStored()
    {
        {
            // The monitor sends a query on the visit date to the site.
            std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
            QVERIFY(c);
            const ost::VxReply put = c->post("/DEdid?cmd=putrecord&id=1001&visit=1&plate=2",
                "q|2|1|0000/0000000|254|2|1|1001|5|1||||Visit date|05/11/2026|3|1|Please confirm the date||"
                "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\r\n");
            QCOMPARE(put.status, 200);
        }
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(form);

        // Patient 1001's vital signs, the Queries tab on their site.
        RecordTreeItem *vitals = openFromTree(form, 1, 1001, 1, 2);
        QVERIFY(vitals);
        QVERIFY(showView(w, 3));
        QTreeWidgetItem *item = queryItem(w.queryForm, 1001, 1, 2, 7);
        QVERIFY(item);
        QVERIFY(!item->text(QueryForm::COL_STATUS_REPLY).contains(QStringLiteral("Replied by: ")));

        // The client's clock runs ten minutes behind the server's.
        VXdateTime::setClockForTests(QDateTime::currentDateTime().addSecs(-600));
        const QString clientStamp = w.study->getQueryTimestamp();
        QVERIFY(showView(w, 2));
        FieldWidget *date = fieldOf(form, QStringLiteral("VisitDate"));
        QVERIFY(date && date->line_widget);
        QTest::mouseClick(date->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), date);
        bool replied = false;
        whenModal<ReplyQuery>([&replied](ReplyQuery *d) {
            d->replyTxt->setPlainText(QStringLiteral("Checked against the diary"));
            QTest::mouseClick(d->okBtn, Qt::LeftButton);
            replied = true;
        });
        form->slotReplyToQuery();
        QVERIFY(replied);
        form->slotSaveIncomplete();
        QVERIFY(form->openPage() && form->openPage() != vitals);

        const QByteArray line = storedQuery("id=1001&visit=1&plate=2", "5");
        QVERIFY2(line.startsWith("q|0|") && line.contains("Checked against the diary"), line.constData());
        const QC_record stored(QString::fromUtf8(line.mid(2)));
        QVERIFY(!stored.modified.isEmpty() && !stored.getQcReplyUser().isEmpty());
        // The server stamped the save with its own time.
        QVERIFY2(stored.modified != clientStamp, qPrintable(stored.modified));

        QVERIFY(showView(w, 3));
        item = queryItem(w.queryForm, 1001, 1, 2, 7);
        QVERIFY(item);
        const QString text = item->text(QueryForm::COL_STATUS_REPLY);
        const QString modified = w.study->toLocalString(stored.modified, VXdateTime::DT_UserStamp);
        const QString repliedBy = w.study->toLocalString(stored.getQcReplyUser(), VXdateTime::DT_UserStamp);
        QVERIFY2(text.startsWith(stored.getStatusDisplayLabel()) && text.contains(modified), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Replied by: ") + repliedBy), qPrintable(text));
        QVERIFY2(!text.contains(w.study->toLocalString(clientStamp, VXdateTime::DT_UserStamp)), qPrintable(text));
        QCOMPARE(item->text(QueryForm::COL_MODIFY), stored.modified);
    }
};

OST_TEST(QueriesTabRoadTest)

#include "tst_queriestabroad.moc"
