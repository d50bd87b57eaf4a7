#include "ListFixture.h"
#include "OstTest.h"

#include "ModFixture.h"
#include "entry/FieldData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ListSave.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Record.h"
#include "tasks/EdcTask.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QTemporaryDir>

using namespace listtest;

namespace {

// A final page of patient 1001 at visit 1, a lost page at visit 2 with its
// marker's stamps, and a row whose status is empty (visit 3).
const QByteArray pages = "d|1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|1|2|monitor 26/11/02 10:00:00|"
                         "monitor 26/11/03 10:00:00|\n"
                         "d|0|1|0000/0000000|254|2|2|1001|1|Missed|lc 26/11/04 09:00:00|lm 26/11/05 09:00:00|\n"
                         "d|1|1|0000/0000000|254|2|3|1001|06/11/2026|70|120|30|1|2|c|m|\n";

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

} // namespace

// The list save dialog writes what the record table shows of the demo
// study's vital signs plate, and reports every file it cannot write.
class ListSaveTest : public QObject, DemoLists
{
    Q_OBJECT
    QTemporaryDir dir;

    // The list is shown while still empty: the table makes its first row
    // current, which fetches that page from the server in place of the
    // rows fed here.
    ListData *vitals(ListDataMap &map, VXtableView &table)
    {
        ListData *list = addList(map, 2);
        table.setDataSource(list);
        feed(list, &ListData::buildRecords, pages);
        table.tableModel()->rowCountChanged();
        // A value holding both delimiters, a quote and a line break, and a
        // row that is no page.
        list->getRecord(0)->setField(11u, QStringLiteral("a|b,\"c\"\nd"));
        list->getRecord(2)->setField(0u, QString());
        return list;
    }

private slots:
    void initTestCase()
    {
        OST_OPEN_LIST_DEMO();
        QVERIFY(dir.isValid());
    }

    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void pipeAndCommaFiles()
    {
        ListDataMap map(monitor.study.get(), &task);
        VXtableView table;
        ListData *list = vitals(map, table);
        ListSave save(nullptr);
        save.setDataTable(&table);
        QCOMPARE(save.windowTitle(), QStringLiteral("Ostrella - Save Data File"));
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec();
        QCOMPARE(save.pltLbl->text(), QStringLiteral("Page: 002 - ") + list->getPlateDesc());
        QCOMPARE(save.mesgLbl->text(), QString());
        QVERIFY(!save.okBtn->isEnabled());

        // The defaults: "|" after every value, "*" in a lost page's fields,
        // no line of names; the value's "|" and line break cannot add a
        // column or a line.
        const QString pipeFile = dir.filePath(QStringLiteral("vitals.dat"));
        save.fileVal->setText(pipeFile);
        QVERIFY(save.okBtn->isEnabled());
        save.slotOk();
        QCOMPARE(save.result(), int(QDialog::Accepted));
        QCOMPARE(readAll(pipeFile),
            QStringLiteral("1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|a?b,\"c\"\\nd|2|"
                           "monitor 26/11/02 10:00:00|monitor 26/11/03 10:00:00|\n"
                           "0|1|0000/0000000|254|2|2|1001|*|*|*|*|*|*|lc 26/11/04 09:00:00|lm 26/11/05 09:00:00|\n"));

        // Comma mode with aliases and a typed lost code, on a listing shown
        // with its first two columns swapped and the raster column hidden.
        list->getFieldDataByNumber(2)->visible = false;
        QList<int> order = list->getColumnOrder();
        order.swapItemsAt(0, 1);
        QVERIFY(list->setFieldDataOrder(order));
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec();
        QCOMPARE(save.fileVal->text(), QString());
        QCOMPARE(save.mesgLbl->text(),
            QStringLiteral("<b>Warning:</b> Data will be saved with reordered and reduced fields!"));
        save.commaCk->setChecked(true);
        save.unameCk->setChecked(true);
        save.codeUseCk->setChecked(true);
        const QString csvFile = dir.filePath(QStringLiteral("vitals.csv"));
        save.fileVal->setText(csvFile);
        QVERIFY(!save.okBtn->isEnabled());
        save.codeVal->setText(QStringLiteral(" n,a "));
        QVERIFY(save.okBtn->isEnabled());
        save.slotOk();
        QCOMPARE(save.result(), int(QDialog::Accepted));
        const QString lines = readAll(csvFile);
        const QStringList headers = list->getAllUniqueHeaders(false);
        QCOMPARE(lines.section(QLatin1Char('\n'), 0, 0),
            headers.at(1) + ',' + headers.at(0) + ',' + QStringList(headers.mid(3)).join(',') + ',');
        QCOMPARE(lines.section(QLatin1Char('\n'), 1),
            QStringLiteral("1,1,254,2,1,1001,05/11/2026,72.5,128,35,\"a|b,\"\"c\"\"\nd\",2,"
                           "monitor 26/11/02 10:00:00,monitor 26/11/03 10:00:00,\n"
                           "1,0,254,2,2,1001,\"n,a\",\"n,a\",\"n,a\",\"n,a\",\"n,a\",\"n,a\","
                           "lc 26/11/04 09:00:00,lm 26/11/05 09:00:00,\n"));
    }

    void blindedValuesAreNotWritten()
    {
        // The site user may see neither the masked weight nor the hidden
        // systolic pressure.
        ListDataMap map(site.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords, pages.left(pages.indexOf('\n') + 1));
        list->getFieldDataByNumber(9)->visible = true;
        VXtableView table;
        table.setDataSource(list);
        ListSave save(nullptr);
        save.setDataTable(&table);
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec();
        const QString path = dir.filePath(QStringLiteral("site.dat"));
        save.fileVal->setText(path);
        save.slotOk();
        QCOMPARE(save.result(), int(QDialog::Accepted));
        QCOMPARE(readAll(path).section(QLatin1Char('|'), 7, 10), QStringLiteral("05/11/2026|||35"));
    }

    void replacingAnExistingFile()
    {
        ListDataMap map(monitor.study.get(), &task);
        VXtableView table;
        vitals(map, table);
        ListSave save(nullptr);
        save.setDataTable(&table);
        const QString path = dir.filePath(QStringLiteral("old.dat"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept\n");
        old.close();

        // A typed name of an existing file is asked about; No writes nothing.
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec();
        save.fileVal->setText(path);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        save.slotOk();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("'%1' already exists.\nDo you want to replace it?").arg(path));
        QCOMPARE(save.result(), int(QDialog::Rejected));
        QCOMPARE(readAll(path), QStringLiteral("kept\n"));

        // One chosen in the file dialog, which asked already, is not.
        FileDialogSeam::setNextAnswer({ path });
        save.slotFile();
        QCOMPARE(save.fileVal->text(), path);
        save.slotOk();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(save.result(), int(QDialog::Accepted));
        QVERIFY(readAll(path).startsWith(QStringLiteral("1|1|")));
    }

    void theModuleListing()
    {
        EdcTask edcTask(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &edcTask, QString());
        tab.slotToggleModule();
        QVERIFY(tab.moduleItem(modtest::ConMed));
        tab.slotAboutToChangeModule(tab.moduleItem(modtest::ConMed));
        ModTable *table = tab.moduleTable();
        QVERIFY(table->rowCount() > 0);
        table->setColumnHidden(2, true);

        ListSave save(nullptr);
        save.setModuleTable(table);
        save.unameCk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec(true);
        // No aliases and no lost code in a module listing: the alias choice
        // falls back to names.
        QVERIFY(save.pltLbl->text().startsWith(QStringLiteral("Module: ")));
        QVERIFY(!save.unameCk->isEnabled());
        QVERIFY(save.gnameCk->isChecked());
        QVERIFY(save.lostFm->isHidden());
        const QString path = dir.filePath(QStringLiteral("conmed.dat"));
        save.fileVal->setText(path);
        save.slotOk();
        QCOMPARE(save.result(), int(QDialog::Accepted));

        QStringList header;
        for (int c = 0; c < table->columnCount(); ++c)
            if (c != 2)
                header.append(table->columnHeader(c) + '|');
        QStringList expected { header.join(QString()) };
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->text(r, 0).isEmpty())
                continue;
            QString line;
            for (int c = 0; c < table->columnCount(); ++c)
                if (c != 2)
                    line += table->text(r, c) + '|';
            expected.append(line);
        }
        QCOMPARE(readAll(path), expected.join('\n') + '\n');
    }

    void unwritableFilesAreReported()
    {
        ListDataMap map(monitor.study.get(), &task);
        VXtableView table;
        vitals(map, table);
        ListSave save(nullptr);
        save.setDataTable(&table);
        ModalSeam::setNextAnswer(QStringLiteral("ListSave"), 0);
        save.saveExec();

        // A folder that does not exist: refused before anything is opened.
        const QString missing = dir.filePath(QStringLiteral("none/vitals.dat"));
        save.fileVal->setText(missing);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        save.slotOk();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Data File"));
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("<br>") + missing));
        QCOMPARE(save.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(missing));

        // A file that opens but takes no data (a full disk) is a failed save.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        save.fileVal->setText(QStringLiteral("/dev/full"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        save.slotOk();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        // A full disk says so: it is no matter of permission.
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Unable to save file: /dev/full<br>No space left on device"));
        QCOMPARE(save.result(), int(QDialog::Rejected));
    }
};
OST_TEST(ListSaveTest)

#include "tst_listsave.moc"
