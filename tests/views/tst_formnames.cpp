/*
 * Builds each dialog from a data row and checks that the form has the expected object name and
 * holds an object for each listed child name. A row carries a factory, the form's name and the
 * child names; the test calls the factory, compares the form's own name and then looks up the
 * children. The forms are never shown, so the names must be in place once the constructor returns.
 */
#include "OstTest.h"

#include "import/gui/DocForm.h"
#include "lists/gui/LevelSelect.h"
#include "model/Study.h"
#include "views/gui/ImpDefnTask.h"
#include "views/gui/ImpDefnView.h"
#include "views/gui/JobForm.h"
#include "views/gui/SasForm.h"

#include <QDialog>
#include <QLayout>
#include <QStringList>

#include <functional>
#include <memory>

// The dialogs whose forms are laid out in code carry the object names of
// their forms, as the Designer forms do: style sheets, tests and the
// accessibility tree reach their widgets by those names.
class FormNamesTest : public QObject
{
    Q_OBJECT

    using Make = std::function<QWidget *()>;

private slots:
    void namesExist_data()
    {
        // A row stores a factory, not a widget: the data function fills in all rows before the
        // first one is tested, so ready-made forms would all exist at once with no owner.
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("JobForm") << Make([] { return new JobForm; }) << "JobForm"
                                 << QStringList { "reqBox", "sasJobLbl", "sasJobVal", "runDirLbl", "runDirVal",
                                        "runDirBtn", "plateLbl", "plateVal", "plateBtn", "fieldLbl", "fldAllCk",
                                        "fldUserCk", "optBox", "dateFmtLbl", "dftCk", "calCk", "strCk", "julCk",
                                        "strSizeLbl", "asisCk", "truncCk", "splitCk", "maxLbl", "maxVal", "forceLbl",
                                        "forceCk", "f_lbl", "nameCk", "aliasCk", "msgLbl", "okBtn", "cancelBtn" };
        QTest::newRow("SasForm") << Make([] { return new SasForm; }) << "SasForm"
                                 << QStringList { "sasSplitter", "jobLbl", "jobFm", "jobTxt", "line", "addBtn",
                                        "delBtn", "runBtn", "saveBtn", "cancelBtn" };
        QTest::newRow("SasSave") << Make([] { return new SasSave(nullptr, nullptr); }) << "SasSave"
                                 << QStringList { "saveBox", "rplCk", "crtCk", "jobVal", "mesgLbl", "line", "okBtn",
                                        "cancelBtn" };
        // Both import rows below share this list and expect the form name "ImpDefn", not their
        // class names.
        const QStringList impDefn { "selFm", "openBtn", "closeBtn", "line", "nameBox", "nameListW", "impBtn",
            "cancelBtn", "widFm", "fileLbl", "line_2", "widArea", "scrollAreaWidgetContents", "line_3", "verifyBtn",
            "msgLbl" };
        QTest::newRow("ImpDefnTask") << Make([] { return new ImpDefnTask; }) << "ImpDefn" << impDefn;
        QTest::newRow("ImpDefnView") << Make([] { return new ImpDefnView; }) << "ImpDefn" << impDefn;
        QTest::newRow("DocForm") << Make([] { return new DocForm(nullptr, Qt::WindowFlags()); }) << "DocForm"
                                 << QStringList { "gridLayout", "horizontalLayout_2", "label_2", "taskBox", "taskLbl",
                                        "pdfLbl", "splitter", "keyFm", "imgFm", "horizontalLayout_6",
                                        "horizontalLayout", "msgLbl", "selAllBtn", "deselAllBtn", "line_2",
                                        "horizontalLayout_3", "zoomOBtn", "zoomABtn", "zoomIBtn", "horizontalLayout_4",
                                        "rotateCCW", "rotateCW", "line_3", "horizontalLayout_5", "importBtn",
                                        "cancelBtn" };
        // Here too the object name differs from the class name: LevelSelect has to call itself
        // "AllSelect".
        QTest::newRow("LevelSelect") << Make([] {
            return new LevelSelect;
        }) << "AllSelect" << QStringList { "modeBoxFm", "modeBox", "levelBox", "ecChk", "okBtn", "cancelBtn" };
    }
    void namesExist()
    {
        QFETCH(Make, make);
        QFETCH(QString, formName);
        QFETCH(QStringList, names);
        // The check macros return from the test on failure; the unique_ptr frees the form on that
        // path too.
        std::unique_ptr<QWidget> form(make());
        QCOMPARE(form->objectName(), formName);
        // The missing names are gathered first, so one run reports them all instead of stopping at
        // the first.
        QStringList missing;
        // findChild searches the whole tree below the form. It asks for QObject because a named
        // object may be a layout, which a search for QWidget would not find.
        for (const QString &name : names)
            if (!form->findChild<QObject *>(name))
                missing << name;
        // If SasSave lacked its last three names, the message would read "no object named line,
        // okBtn, cancelBtn".
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no object named ") + missing.join(QLatin1String(", "))));
    }
};

OST_TEST(FormNamesTest)
#include "tst_formnames.moc"
