#include "OstTest.h"
#include "TestSupport.h"

#include "editcheck/gui/TraceForm.h"
#include "fax/FaxPrintForm.h"
#include "lists/gui/ListPrintForm.h"
#include "lists/gui/ListSave.h"
#include "odm/gui/OdmForm.h"
#include "qc/gui/QcPrintForm.h"
#include "qc/gui/RsnPrintForm.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/DrfSelect.h"
#include "util/gui/FileDialogs.h"
#include "views/gui/JobForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace {

// A form with a name field that a file dialog fills: its "..." button (or
// the command that asks), the field, and the name the form hands on to
// what writes the file.
struct NameForm
{
    std::unique_ptr<QDialog> dialog;
    QLineEdit *field = nullptr;
    std::function<void()> browse;
    std::function<QString()> named;
};

template <class Form>
NameForm formOf(Form *form, QLineEdit *field, QAbstractButton *button, std::function<QString()> named)
{
    NameForm f;
    f.dialog.reset(form);
    f.field = field;
    f.browse = [button] { button->click(); };
    f.named = std::move(named);
    return f;
}

NameForm makeForm(const QString &row, const QString &folder)
{
    if (row == QLatin1String("trace")) {
        auto *d = new TraceForm;
        d->lvl1->setChecked(true);
        d->writeCk->setChecked(true);
        return formOf(d, d->fileVal, d->fileBtn, [d] {
            bool overwrite = false;
            return d->getTraceOutput(overwrite);
        });
    }
    if (row == QLatin1String("ODM file")) {
        auto *d = new OdmForm;
        return formOf(d, d->fileVal, d->fileBtn, [d] { return d->getOutputFile(); });
    }
    if (row == QLatin1String("ODM stylesheet")) {
        auto *d = new OdmForm;
        return formOf(d, d->styleVal, d->styleBtn, [d] { return d->getStylesheet(); });
    }
    if (row == QLatin1String("List save")) {
        // The file its OK writes.
        auto *d = new ListSave(nullptr);
        return formOf(d, d->fileVal, d->fileBtn, [d, folder] {
            for (const QString &old : ost::filesIn(folder))
                QFile::remove(QDir(folder).filePath(old));
            d->slotOk();
            const QStringList written = ost::filesIn(folder);
            return written.size() == 1 ? QDir(folder).filePath(written.first()) : written.join(QLatin1Char(','));
        });
    }
    if (row == QLatin1String("List tab PDF file")) {
        auto *d = new ListPrintForm(true);
        return formOf(d, d->fileName, d->fileBtn, [d] { return d->getPdfFileName(); });
    }
    if (row == QLatin1String("Faxes tab PDF file")) {
        auto *d = new FaxPrintForm(true);
        return formOf(d, d->fileName, d->fileBtn, [d] { return d->getPdfFileName(); });
    }
    if (row == QLatin1String("query list print")) {
        auto *d = new QcPrintForm;
        return formOf(d, d->fileName, d->fileBtn, [d] { return d->getPdfFileName(); });
    }
    if (row == QLatin1String("reason list print")) {
        auto *d = new RsnPrintForm;
        return formOf(d, d->fileName, d->fileBtn, [d] { return d->getPdfFileName(); });
    }
    if (row == QLatin1String("SAS run folder")) {
        auto *d = new JobForm;
        return formOf(d, d->runDirVal, d->runDirBtn, [d] { return d->getRunDir(); });
    }
    // The retrieval file: the record tree's and the List tab's command asks
    // for the name in the save dialog and fills this dialog with it.
    auto *d = new DrfForm;
    NameForm f;
    f.dialog.reset(d);
    f.field = d->fileVal;
    f.browse = [d, folder] { d->chooseFile(folder); };
    f.named = [d] { return d->getFileName(); };
    return f;
}

} // namespace

// Every form whose name field a file dialog fills takes the name through
// the one step: the dialog's name goes into the field whole, its blanks
// kept, and comes back as returned; a name longer than the field holds is
// refused with the field's limit and leaves the field and the name the form
// hands on as they were, never cut; a name typed loses only the blanks
// around it.
class ChosenNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void aChosenNameIsTakenWholeOrRefused_data()
    {
        QTest::addColumn<QString>("row");
        for (const char *row : { "trace", "ODM file", "ODM stylesheet", "List save", "List tab PDF file",
                 "Faxes tab PDF file", "query list print", "reason list print", "SAS run folder", "retrieval file" })
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void aChosenNameIsTakenWholeOrRefused()
    {
        QFETCH(QString, row);
        QTemporaryDir dir;
        NameForm form = makeForm(row, dir.path());
        QLineEdit *field = form.field;

        const QString chosen = dir.filePath(QStringLiteral(" two  blanks.txt "));
        FileDialogSeam::setNextAnswer({ chosen });
        form.browse();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(field->text(), chosen);
        QCOMPARE(form.named(), chosen);

        // One past the field's limit: refused in the form's own words,
        // nothing taken.
        const int limit = field->maxLength();
        const QString tooLong = dir.filePath(QString(limit - dir.path().size(), QLatin1Char('n')));
        QCOMPARE(tooLong.size(), limit + 1);
        MesgForm::setNextAnswer(1);
        FileDialogSeam::setNextAnswer({ tooLong });
        form.browse();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), form.dialog->windowTitle());
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("The name chosen has %1 characters, and this field holds at most %2: choose a shorter name.")
                .arg(limit + 1)
                .arg(limit));
        QCOMPARE(field->text(), chosen);
        QCOMPARE(form.named(), chosen);

        // A name the field holds exactly is taken.
        const QString longest = tooLong.chopped(1);
        ModalSeam::clear();
        FileDialogSeam::setNextAnswer({ longest });
        form.browse();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(field->text(), longest);

        const QString typed = dir.filePath(QStringLiteral("typed.txt"));
        field->setText(QStringLiteral("  ") + typed + QStringLiteral(" "));
        QCOMPARE(form.named(), typed);
    }

    // A dialog asked for before the user chose a folder through it starts
    // in the user's own folder, one that exists: the home folder for a
    // user without a desktop folder, never the program's working folder.
    void theFirstDialogStartsInTheUsersFolder_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("SAS run folder") << "SAS run folder";
        QTest::newRow("a local retrieval file to select") << "select";
    }
    void theFirstDialogStartsInTheUsersFolder()
    {
        QFETCH(QString, row);
        QTemporaryDir userHome;
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(userHome.path()));
        const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
        FileDialogSeam::setNextAnswer({});
        if (row == QLatin1String("select")) {
            DrfSelect select;
            select.localCk->setChecked(true);
            select.selectBtn->click();
        } else {
            makeForm(row, userHome.path()).browse();
        }
        QCOMPARE(FileDialogSeam::lastStartFolder(), userHome.path());
    }
};

OST_TEST(ChosenNamesTest)
#include "tst_chosennames.moc"
