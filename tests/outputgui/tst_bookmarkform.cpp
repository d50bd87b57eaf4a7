/*
 * Drives BookmarkForm through its three modes and checks what it shows, which signals it emits and
 * how it saves and reads back its settings. Each test builds its own form, sets fields or calls
 * slots, then reads the result from getters, msgLbl, the button state or a QSignalSpy. File and
 * question dialogs are answered from FileDialogSeam and AskForm, so an answer has to be queued
 * before the click or slot that opens the dialog; ModalSeam then tells which dialog came up last.
 * Those answers and the web client flag are shared by all tests, which is why both test classes
 * clear them in init(). The first class covers layout, checks and emission, the second the
 * settings file.
 */
#include "OstTest.h"

#include "output/gui/BookmarkForm.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

// Data tables carry these values as int columns, and the tests cast them back with Mode(mode), so
// no metatype has to be registered for the enum.
enum Mode { Plain, List, Package };

// Turns the mode into the constructor's two flags: List sets the first, Package the second, and
// Plain leaves both false. The form has no parent, so the returned pointer is its sole owner and
// deletes it when the test returns.
std::unique_ptr<BookmarkForm> makeForm(Mode mode)
{
    return std::make_unique<BookmarkForm>(nullptr, mode == List, mode == Package);
}

// A file that can't be opened gives an empty array, the same as an empty file. A save that wrote
// nothing therefore shows up as a mismatch in the caller's comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters because some tests write the same path again with shorter content. QVERIFY
// returns from this helper alone: a failed open is recorded as a failure, but the calling test
// goes on. The file is flushed and closed when f goes out of scope, before the form reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Saves through the real slot and returns the bytes on disk. The path is queued first because
// slotSaveLocal() asks for its file itself.
QByteArray saved(BookmarkForm &form, const QString &path)
{
    FileDialogSeam::setNextAnswer({ path });
    form.slotSaveLocal();
    return readAll(path);
}

// Counterpart of saved(): queues the path, then lets slotReadLocal() fetch and apply it. Nothing
// is returned, so callers look at the form's getters or msgLbl.
void load(BookmarkForm &form, const QString &path)
{
    FileDialogSeam::setNextAnswer({ path });
    form.slotReadLocal();
}

} // namespace

class BookmarkFormTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so an answer left
    // unused or a web client flag left on by a failed test can't reach the next one.
    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        setWebClient(false);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("web");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("create");
        // Names hidden in both plain and list mode. Each row adds its own: plain also hides
        // rptPageBox, list hides pageBox instead, and the web client row hides the plain set plus
        // fileBtn.
        const QStringList both = { "closeCk", "pidBox", "bmFm", "auditCk", "prefixLbl", "prefixVal", "prefixSpacer" };
        QTest::newRow("plain") << int(Plain) << false << (both + QStringList { "pvFm", "rptPageBox" })
                               << QStringList { "psFm", "pageBox", "fileBtn" } << "Ostrella - Create Bookmarked PDF"
                               << "Save &PDF";
        QTest::newRow("list") << int(List) << false << (both + QStringList { "pageBox" })
                              << QStringList { "rptPageBox" } << "Ostrella - Create Bookmarked PDF"
                              << "Save &PDF";
        QTest::newRow("package") << int(Package) << false << QStringList { "siteBtn", "psFm", "rptPageBox" }
                                 << QStringList { "pidBox", "pvFm", "auditCk", "bmFm", "prefixVal", "closeCk" }
                                 << "Ostrella - Create Patient Packages"
                                 << "Start";
        QTest::newRow("plain, web client")
            << int(Plain) << true << (both + QStringList { "pvFm", "rptPageBox", "fileBtn" }) << QStringList { "psFm" }
            << "Ostrella - Email"
            << "&Send";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, web);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        QFETCH(QString, create);
        // The flag is on only while the form is constructed. The checks below run with it off
        // again, so they show that the form took its web client layout at construction.
        setWebClient(web);
        auto form = makeForm(Mode(mode));
        setWebClient(false);
        for (const QString &name : hidden) {
            // Children are found by object name, so renaming a widget in the form breaks the row
            // that lists it. The pointer is tested first, which turns a missing child into a
            // failure carrying its name.
            auto *w = form->findChild<QWidget *>(name);
            // isHidden() rather than isVisible(): the form is never shown, so isVisible() would be
            // false for every child, while isHidden() is true just for those hidden explicitly.
            QVERIFY2(w && w->isHidden(), qPrintable(name));
        }
        for (const QString &name : shown) {
            auto *w = form->findChild<QWidget *>(name);
            QVERIFY2(w && !w->isHidden(), qPrintable(name));
        }
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->createBtn->text(), create);
        // A new form has neither an output name nor, in plain and package mode, a kind of data
        // chosen, so it can't start yet in any mode.
        QVERIFY(!form->createBtn->isEnabled());
        // Without this attribute the form doesn't count among the windows whose closing ends the
        // application.
        QVERIFY(!form->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(form->fileName->isEnabled(), !web);
        if (mode == Package) {
            QCOMPARE(form->outLbl->text(), QStringLiteral("Output Folder"));
            QCOMPARE(form->outputBox->title(), QStringLiteral("Configuration Options"));
            QCOMPARE(form->pdfBox->title(), QStringLiteral("PDF File Options"));
        }
    }

    void webClientKeepsTheCallersPath()
    {
        setWebClient(true);
        auto form = makeForm(Plain);
        // The field shows just report.pdf while the form holds the full path apart from it.
        // getOutFile() has to return the held path, not the text of the field.
        form->setPdfFileName(QStringLiteral("/tmp/mail/report.pdf"));
        QCOMPARE(form->fileName->text(), QStringLiteral("report.pdf"));
        QCOMPARE(form->getOutFile(), QStringLiteral("/tmp/mail/report.pdf"));
        // A reset keeps the caller's name.
        form->slotReset();
        QCOMPARE(form->getOutFile(), QStringLiteral("/tmp/mail/report.pdf"));
        setWebClient(false);
    }

    void status_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("fax");
        QTest::addColumn<QString>("status");
        // Lost alone gives "0", and adding raw data empties the status. Faxed gives "1,2,3" with
        // or without raw data. Images are ticked in every row, so the "none" row also shows that
        // images by themselves add no status.
        QTest::newRow("lost alone") << true << false << false << "0";
        QTest::newRow("lost and EDC") << true << true << false << "";
        QTest::newRow("faxed alone") << false << false << true << "1,2,3";
        QTest::newRow("EDC and faxed") << false << true << true << "1,2,3";
        QTest::newRow("none") << false << false << false << "";
    }
    void status()
    {
        QFETCH(bool, lost);
        QFETCH(bool, raw);
        QFETCH(bool, fax);
        QFETCH(QString, status);
        auto form = makeForm(Package);
        form->setPdfPerm(true, true, true);
        form->lostCk->setChecked(lost);
        form->rawCk->setChecked(raw);
        form->faxCk->setChecked(fax);
        form->imgCk->setChecked(true);
        QCOMPARE(form->getStatus(), status);
    }

    void starMeansEveryone()
    {
        auto form = makeForm(Package);
        // The star is recognised after its blanks are trimmed, and it comes back as an empty
        // string. An empty list thus stands for no restriction, which the placeholder text checked
        // below says to the user.
        form->pidVal->setText(QStringLiteral(" * "));
        QCOMPARE(form->getPatients(), QString());
        QCOMPARE(form->getSites(), QString());
        // Index 0 selects by patient and index 1 by site. The same pidVal field serves both, so a
        // list typed for one must not survive as a list for the other.
        form->siteBox->setCurrentIndex(1);
        QVERIFY(form->pidVal->text().isEmpty()); // the switch empties the list
        QCOMPARE(form->pidSelLbl->text(),
            QStringLiteral("Create one bookmarked PDF for each patient in the following sites:"));
        QCOMPARE(form->pidVal->placeholderText(), QStringLiteral("patients in all sites"));
        form->pidVal->setText(QStringLiteral("*"));
        QCOMPARE(form->getSites(), QString());
        QVERIFY(form->verifyPatients());
    }

    void packageChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("message");
        // The message names both ends of the range, and the rows sit right at the upper one: 21460
        // passes and 21461 fails. In 100~30000 the start is valid and the end is not, which is
        // enough to refuse the whole list.
        const QString range = QStringLiteral("Error: site is out of range; valid range is 0~21460");
        QTest::newRow("site 21460") << "sites"
                                    << "21460" << true << "";
        QTest::newRow("site 21461") << "sites"
                                    << "21461" << false << range;
        QTest::newRow("sites 100~30000") << "sites"
                                         << "100~30000" << false << range;
        QTest::newRow("site letters") << "sites"
                                      << "abc" << false << "Error: invalid site specified";
        // Ranges are written with a hyphen here and with a tilde in the site rows. A tilde with no
        // end, as in the visit row "1~", is refused.
        QTest::newRow("patients") << "patients"
                                  << "1001-1005,2001" << true << "";
        QTest::newRow("patient letters") << "patients"
                                         << "x1" << false << "Error: invalid patient specified";
        QTest::newRow("prefix a/b") << "prefix"
                                    << "a/b" << false << "Error: file prefix contains illegal characters";
        QTest::newRow("prefix a#b") << "prefix"
                                    << "a#b" << false << "Error: file prefix contains illegal characters";
        QTest::newRow("prefix ab_1") << "prefix"
                                     << "ab_1" << true << "";
        QTest::newRow("plate abc") << "plates"
                                   << "abc" << false << "Error: invalid plate specified";
        QTest::newRow("visit 1~") << "visits"
                                  << "1~" << false << "Error: invalid visit specified";
        QTest::newRow("folder with #") << "folder"
                                       << "/tmp/a#b" << false << "Error: output folder contains illegal characters";
        QTest::newRow("missing folder") << "folder"
                                        << "/nonexistent/ostrella" << false << "Error: Invalid directory specified.";
    }
    void packageChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QFETCH(QString, message);
        auto form = makeForm(Package);
        // The form is first made valid, with an existing folder and one kind of data. The enabled
        // button below proves that starting point, so whatever changes afterwards comes from the
        // single field the row sets.
        form->setPdfPerm(true, true, false);
        QTemporaryDir folder;
        form->fileName->setText(folder.path());
        form->rawCk->setChecked(true);
        QVERIFY(form->createBtn->isEnabled());
        if (field == QLatin1String("sites")) {
            // The switch to sites comes before the text, because changing siteBox empties pidVal.
            // In the other order the row would test an empty list, which passes.
            form->siteBox->setCurrentIndex(1);
            form->pidVal->setText(text);
        } else if (field == QLatin1String("patients")) {
            form->pidVal->setText(text);
        } else if (field == QLatin1String("prefix")) {
            form->prefixVal->setText(text);
        } else if (field == QLatin1String("plates")) {
            form->plVal->setText(text);
        } else if (field == QLatin1String("visits")) {
            form->vlVal->setText(text);
        } else {
            // Any field name not matched above lands here, which is how the "folder" rows replace
            // the valid folder with a bad one.
            form->fileName->setText(text);
        }
        QCOMPARE(form->createBtn->isEnabled(), passes);
        QCOMPARE(form->msgLbl->text(), message);
        // Nothing goes out while a check fails.
        QSignalSpy spy(form.get(), &BookmarkForm::CreatePatientPackage);
        // QAbstractButton::click() does nothing on a disabled button, so a failing row must leave
        // the spy at 0, while a passing row emits exactly once.
        form->createBtn->click();
        QCOMPARE(spy.size(), passes ? 1 : 0);
        // getPrefix() returns the text as typed even when the check refuses it: the row "a/b"
        // expects "a/b" back.
        QCOMPARE(form->getPrefix(), field == QLatin1String("prefix") ? text : QString());
    }

    void packageNeedsAKindAndAFolder()
    {
        auto form = makeForm(Package);
        form->setPdfPerm(true, true, true);
        form->rawCk->setChecked(true);
        QVERIFY(!form->createBtn->isEnabled()); // no folder
        QTemporaryDir folder;
        // A bare folder name is relative, so it is resolved against the current directory, which
        // isn't yet the one holding the folder.
        form->fileName->setText(QDir(folder.path()).dirName());
        const QString before = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        // The added blank makes the text differ from the one set before. QLineEdit reports no
        // change when it is given the same text, so without the blank the checks wouldn't run
        // again after the directory change. The blank is trimmed, so the folder found is still the
        // right one.
        form->fileName->setText(QDir(folder.path()).dirName() + QStringLiteral(" "));
        QCOMPARE(form->getFolder(), QDir(folder.path()).absolutePath());
        // The old directory is put back for the tests that follow. The button keeps the state it
        // got when the text changed, so it can still be checked afterwards.
        QDir::setCurrent(before);
        QVERIFY(form->createBtn->isEnabled());
        // Raw data was the one kind ticked, so clearing it disables the button although the folder
        // is still good.
        form->rawCk->setChecked(false);
        QVERIFY(!form->createBtn->isEnabled());
        form->auditCk->setChecked(true);
        QVERIFY(!form->createBtn->isEnabled()); // history alone makes no package
    }

    void aPasswordOutsidePrintableAsciiEmitsNothing()
    {
        auto form = makeForm(Plain);
        form->setEnableOpt(true, false, false, false, false);
        form->setPdfPerm(true, true, false);
        QTemporaryDir dir;
        form->setPdfFileName(dir.filePath(QStringLiteral("out.pdf")));
        form->faxCk->setChecked(true);
        QVERIFY(form->createBtn->isEnabled());
        QSignalSpy spy(form.get(), &BookmarkForm::CreateBookmark);
        // The last letter is U+00E4, beyond the printable ASCII range, which ends with the tilde
        // at 0x7E. The password used further down ends in that tilde and so covers the upper limit
        // from the inside.
        form->passwdVal->setText(QStringLiteral("geheim\u00e4"));
        form->createBtn->click();
        QCOMPARE(spy.size(), 0);
        QCOMPARE(form->msgLbl->text(), QStringLiteral("Error: invalid password."));
        // Blanks around it are not part of it.
        form->passwdVal->setText(QStringLiteral("  geheim~ "));
        form->createBtn->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(form->getPassword(), QStringLiteral("geheim~"));
        // The successful click also clears the message left by the refused one.
        QVERIFY(form->msgLbl->text().isEmpty());
    }

    void overwriteIsAskedOnlyForATypedName()
    {
        auto form = makeForm(Plain);
        form->setEnableOpt(true, false, false, false, false);
        form->setPdfPerm(true, true, false);
        form->faxCk->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("there.pdf"));
        // The file has to exist, or there would be nothing to replace and no question to expect.
        writeFile(path, "x");
        QSignalSpy spy(form.get(), &BookmarkForm::CreateBookmark);

        // Chosen in the save dialog, which asked already.
        FileDialogSeam::setNextAnswer({ path });
        // Taking the path from the save dialog marks the name as already confirmed, so
        // confirmsOverwrite() is false and the click emits without opening a dialog.
        form->slotLookupOutFile();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save Bookmarked PDF"));
        QVERIFY(!form->confirmsOverwrite());
        form->createBtn->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QString());

        // Typed by hand: asked, and No emits nothing.
        form->fileName->clear();
        // The field already holds this very path, and setting an equal text counts as no change.
        // Clearing it first makes this a real edit, which drops the confirmation given by the save
        // dialog.
        form->fileName->setText(path);
        QVERIFY(form->confirmsOverwrite());
        // 0 answers No and 1 answers Yes. The spy is never cleared, so its size runs on through
        // the test: 1 after the chosen name, still 1 after No, 2 after Yes.
        AskForm::setNextAnswer(0);
        form->createBtn->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("already exists.")));
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("Do you want to replace it?")));
        AskForm::setNextAnswer(1);
        form->createBtn->click();
        QCOMPARE(spy.size(), 2);

        // A file that may not be written is refused before anything is asked.
        ModalSeam::clear();
        // A folder's path can't be written as a file. The spy stays at 2, the button goes off, and
        // the empty lastDialog() shows that no question came up, which works because ModalSeam was
        // cleared just before.
        form->fileName->setText(dir.path());
        form->createBtn->click();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(form->msgLbl->text(), QStringLiteral("Error: Invalid file name specified."));
        QVERIFY(!form->createBtn->isEnabled());
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }

    // Every name field a file dialog fills gives back the dialog's name as
    // it was, the blanks around it kept; a name past the field's 256
    // characters is refused with that limit and leaves the field as it was,
    // never cut; a name typed over it loses only the blanks typed around it.
    void aChosenNameIsKeptWhole_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("field");
        // The output field appears once per mode because it is read back differently: getFolder()
        // for a package, getOutFile() otherwise. Each map field appears once, in one of the modes.
        QTest::newRow("output file") << int(Plain) << "fileName";
        QTest::newRow("list output file") << int(List) << "fileName";
        QTest::newRow("package folder") << int(Package) << "fileName";
        QTest::newRow("file map") << int(Plain) << "fmName";
        QTest::newRow("visit map") << int(Package) << "vmName";
        QTest::newRow("page map") << int(List) << "pmName";
        QTest::newRow("sort map") << int(Plain) << "smName";
    }
    void aChosenNameIsKeptWhole()
    {
        QFETCH(int, mode);
        QFETCH(QString, field);
        auto form = makeForm(Mode(mode));
        // Ties a name field to the button that opens its file dialog and to the getter that reads
        // it back. The pointers belong to the form, which is declared before the map and so
        // outlives it.
        struct Field
        {
            QLineEdit *edit;
            QToolButton *button;
            std::function<QString()> read;
        };
        // The lambdas in the map capture by reference, so this variable has to be declared ahead
        // of the map and live as long as it does. Its value isn't checked.
        bool sortOn = false;
        const std::map<QString, Field> fields = {
            { "fileName",
                { form->fileName, form->fileBtn,
                    [&] { return mode == Package ? form->getFolder() : form->getOutFile(); } } },
            { "fmName", { form->fmName, form->fmBtn, [&] { return form->getFileMap(); } } },
            { "vmName", { form->vmName, form->vmBtn, [&] { return form->getVisitMap(); } } },
            { "pmName", { form->pmName, form->pmBtn, [&] { return form->getPageMap(); } } },
            { "smName", { form->smName, form->smBtn, [&] { return form->getSortMap(sortOn); } } },
        };
        const Field &f = fields.at(field);
        form->sortCk->setChecked(true);
        QTemporaryDir dir;
        // The name starts with a blank, has a tab inside and ends with a blank. Trimming would
        // lose the first and last, and tidying up white space would change the tab, so any such
        // step breaks the comparison below.
        const QString chosen = dir.filePath(QStringLiteral(" t\tb.pdf "));
        // A folder too, which the package form's check asks for.
        QVERIFY(QDir().mkdir(chosen));
        // One answer is queued for each click, and the button goes through the form's own lookup
        // slot.
        FileDialogSeam::setNextAnswer({ chosen });
        f.button->click();
        QCOMPARE(f.read(), chosen);
        QVERIFY(form->msgLbl->text().isEmpty());

        // Builds a path of exactly 257 characters whatever the length of the temporary folder.
        // With a folder path of 20 characters, the name gets 257 - 20 - 1 = 236 letters, and 20 +
        // 1 for the slash + 236 = 257.
        const QString tooLong = dir.filePath(QString(257 - dir.path().size() - 1, QLatin1Char('n')));
        FileDialogSeam::setNextAnswer({ tooLong });
        f.button->click();
        QCOMPARE(form->msgLbl->text(),
            QStringLiteral("Error: The name chosen has 257 characters, and this field holds at most 256: choose a "
                           "shorter name."));
        // Both the visible text and the getter are compared, since the form could restore one and
        // lose the other. The refused name must leave the earlier choice in both.
        QCOMPARE(f.edit->text(), chosen);
        QCOMPARE(f.read(), chosen);
        // The field's own limit is held, and a name of it is taken.
        const QString longest = tooLong.left(256);
        // Cutting one letter from the 257 gives 256, the longest name the field takes. No folder
        // of this name exists, yet in package mode getFolder() still returns it.
        FileDialogSeam::setNextAnswer({ longest });
        f.button->click();
        QCOMPARE(f.read(), longest);

        f.edit->setText(QStringLiteral("  typed.pdf "));
        // Trimming applies again once the name is typed. In package mode the relative name is also
        // made absolute against the current directory; the other getters return it as it stands.
        QCOMPARE(f.read(),
            mode == Package && field == "fileName" ? QDir::current().absoluteFilePath("typed.pdf")
                                                   : QStringLiteral("typed.pdf"));
    }

    // A name chosen in the save dialog and then changed by hand is a typed
    // name: the question before replacing comes back, naming the file that
    // would be written.
    void aChosenNameEditedIsAskedAbout()
    {
        auto form = makeForm(Plain);
        form->setEnableOpt(true, false, false, false, false);
        form->setPdfPerm(true, true, false);
        form->faxCk->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        writeFile(path, "x");
        QSignalSpy spy(form.get(), &BookmarkForm::CreateBookmark);
        // The chosen name is "t.pdf" with a blank at its end, a different file from the existing
        // "t.pdf". As a chosen name it keeps the blank.
        FileDialogSeam::setNextAnswer({ path + QLatin1Char(' ') });
        form->fileBtn->click();
        QVERIFY(!form->confirmsOverwrite());
        // Deletes the final blank and puts it back, so the text ends up equal to the chosen name.
        // It still counts as typed, because the edit itself decides and not a comparison of texts.
        // The blank is then trimmed, and the output becomes the existing t.pdf.
        form->fileName->backspace();
        form->fileName->insert(QStringLiteral(" "));
        QVERIFY(form->confirmsOverwrite());
        QCOMPARE(form->getOutFile(), path);
        AskForm::setNextAnswer(0);
        form->createBtn->click();
        QCOMPARE(spy.size(), 0);
        // The question has to name the trimmed path, the file that would really be replaced.
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("'%1' already exists.").arg(path)));
    }

    void aDisabledCheckedChoiceChoosesNothing()
    {
        auto form = makeForm(Plain);
        form->setPdfPerm(true, true, false);
        form->setPdfFileName(QDir::temp().filePath(QStringLiteral("ostrella-i60-none.pdf")));
        form->faxCk->setChecked(true);
        // plateChk is ticked from the start. The next call closes it without unticking it, and a
        // choice that is ticked but disabled must not count, so the button goes off until an
        // enabled one is picked.
        QVERIFY(form->plateChk->isChecked());
        form->setEnableOpt(false, true, false, true, false);
        QVERIFY(!form->createBtn->isEnabled());
        form->allChk->setChecked(true);
        QVERIFY(form->createBtn->isEnabled());
        // allChk reads back as option 3, the same number the PlateOpt line of a settings file
        // uses.
        QCOMPARE(form->getPlateOpt(), 3);
    }

    void listModeAndTheTaskSet_data()
    {
        QTest::addColumn<bool>("taskSet");
        QTest::addColumn<bool>("dataRight");
        QTest::addColumn<bool>("kindsOpen");
        // The last column is true only when both others are: raw, fax and lost data need a task
        // set and the data right together.
        QTest::newRow("no task set") << false << true << false;
        QTest::newRow("task set, no data right") << true << false << false;
        QTest::newRow("task set and data right") << true << true << true;
    }
    void listModeAndTheTaskSet()
    {
        QFETCH(bool, taskSet);
        QFETCH(bool, dataRight);
        QFETCH(bool, kindsOpen);
        auto form = makeForm(List);
        form->setEnableOpt(true, false, false, true, taskSet);
        form->setPdfPerm(dataRight, true, false);
        form->setPdfFileName(QDir::temp().filePath(QStringLiteral("ostrella-i60-list.pdf")));
        QVERIFY(form->imgCk->isChecked()); // the listing starts from its images
        QVERIFY(form->createBtn->isEnabled());
        // The box for the task set can be used only if setEnableOpt() was told there is one. It is
        // ticked where possible before the kinds are looked at, as they depend on it.
        QCOMPARE(form->rptTaskCk->isEnabled(), taskSet);
        if (form->rptTaskCk->isEnabled())
            form->rptTaskCk->setChecked(true);
        for (const QCheckBox *c : { form->rawCk, form->faxCk, form->lostCk }) {
            QCOMPARE(c->isEnabled(), kindsOpen);
            // Opening the kinds must not tick them; the user still has to choose.
            QVERIFY(!c->isChecked());
        }
        QCOMPARE(form->isQcReportTask(), taskSet);
        // Images were the one kind ticked, so clearing them leaves nothing to put out and the
        // button goes off. Where the kinds are open, ticking lost data alone brings it back.
        form->imgCk->setChecked(false);
        QVERIFY(!form->createBtn->isEnabled());
        if (kindsOpen) {
            form->lostCk->setChecked(true);
            QVERIFY(form->createBtn->isEnabled());
        }
    }

    void lookupsFillTheirFields()
    {
        auto form = makeForm(Package);
        form->setSiteList({ "3 - Oslo", "1 - Bergen" });
        // The first list stays, and this later call is ignored. The entries also keep the order
        // given, 3 before 1, and aren't sorted.
        form->setSiteList({ "9 - Other" }); // given once
        QCOMPARE(form->getSiteList(), QStringList({ "3 - Oslo", "1 - Bergen" }));
        form->setPlateList({ "001 - Demographics" });
        auto *look = form->findChild<LookForm *>();
        QVERIFY(look);
        form->slotPlateSelected(QStringLiteral("1,2"));
        QCOMPARE(form->plVal->text(), QStringLiteral("1,2"));
        // An empty selection leaves the field as it was, so an empty answer can't wipe a list
        // already entered.
        form->slotPlateSelected(QString());
        QCOMPARE(form->plVal->text(), QStringLiteral("1,2"));
        // siteBtn is hidden in a new package form and appears once the selection is by site.
        form->siteBox->setCurrentIndex(1);
        QVERIFY(!form->siteBtn->isHidden());
        form->slotSiteSelected(QStringLiteral("3"));
        QCOMPARE(form->getSites(), QStringLiteral("3"));
    }
};
OST_TEST(BookmarkFormTest)

class BookmarkConfigTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // The temporary folder is a member and isn't emptied here. It is shared by the whole class, so
    // the tests use different file names in it, and those that reuse a name write the file anew.
    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        setWebClient(false);
    }

    void aDefaultDialogWritesItsLinesAndReadsThemBack()
    {
        auto form = makeForm(Plain);
        // The output name and the password are the two values set, so the file should show the
        // first and leave out the second.
        form->setPdfFileName(QStringLiteral("out.pdf"));
        form->passwdVal->setText(QStringLiteral("secret"));
        const QString path = dir.filePath(QStringLiteral("default.txt"));
        const QByteArray bytes = saved(*form, path);
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save Settings"));
        // Compared byte for byte: the order of the keys, the CR LF ends and the lines with empty
        // values are all part of the format. A new key has to be added here and to the count of 28
        // below.
        const QByteArray expected
            = "FileMap=\r\nVisitMap=\r\nPageMap=\r\nSortMap=\r\nUseSort=0\r\nTitle=\r\nHeader=\r\n"
              "Footer=\r\nBlinds=\r\nNesting=0\r\nAllImage=0\r\nPrimImage=0\r\nFaxData=0\r\n"
              "RawData=0\r\nLostData=0\r\nOutFile=out.pdf\r\nFolder=\r\nPlateOpt=0\r\n"
              "QcReportAll=0\r\nQcReportTask=0\r\nPrefix=\r\nHistory=0\r\nHistLabel=\r\n"
              "Color=0\r\nSelect=0\r\nIdList=\r\nPkgPlate=\r\nPkgVisit=\r\n";
        QCOMPARE(bytes, expected);
        QCOMPARE(bytes.count("\r\n"), 28);
        // The password is never saved, though a Password line is accepted when reading, as
        // disabledChoicesFollowTheirRules() shows.
        QVERIFY(!bytes.contains("secret"));

        auto other = makeForm(Plain);
        load(*other, path);
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Read Settings"));
        QCOMPARE(other->fileName->text(), QStringLiteral("out.pdf"));
        QVERIFY(other->passwdVal->text().isEmpty());
        // Saving the form that was just loaded has to give the same bytes again, so no value is
        // lost or altered on the way through.
        QCOMPARE(saved(*other, dir.filePath(QStringLiteral("again.txt"))), expected);
    }

    void linesApplyAsTheFileSays_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("nesting");
        // A line is split at its first equals sign, so "Title=a=b" gives the value "a=b".
        QTest::newRow("further = kept") << QByteArray("Title=a=b\r\n") << "a=b"
                                        << "" << 0;
        // The key has to start the line. With a blank before it the line is skipped, and the
        // Header line after it still applies.
        QTest::newRow("blank before key") << QByteArray(" Title=x\r\nHeader=h\r\n") << ""
                                          << "h" << 0;
        QTest::newRow("empty value") << QByteArray("Title=\r\n") << ""
                                     << "" << 0;
        QTest::newRow("last wins") << QByteArray("Title=1\nTitle=2\n") << "2"
                                   << "" << 0;
        // Nesting is read as on or off: 2 becomes 1. In the next row "ab" isn't a number and
        // counts as 0, which also undoes the 1 set by the line before it.
        QTest::newRow("nesting 2") << QByteArray("Nesting=2\r\n") << ""
                                   << "" << 1;
        QTest::newRow("nesting letters") << QByteArray("Nesting=1\r\nNesting=ab\r\n") << ""
                                         << "" << 0;
        QTest::newRow("LF only") << QByteArray("Title=t\nHeader=h\nNesting=1\n") << "t"
                                 << "h" << 1;
        QTest::newRow("CR LF") << QByteArray("Title=t\r\nHeader=h\r\nNesting=1\r\n") << "t"
                               << "h" << 1;
        QByteArray many;
        for (int i = 0; i < 99; ++i)
            many += "Unknown=1\r\n";
        many += "Title=in\r\n";
        for (int i = 0; i < 50; ++i)
            many += "Header=out\r\n";
        QTest::newRow("150 lines") << many << "in"
                                   << "" << 0;
    }
    void linesApplyAsTheFileSays()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(int, nesting);
        auto form = makeForm(Plain);
        // Gives the title a value that no row expects. Rows without a usable Title line expect an
        // empty one, which proves that loading resets the form before it applies the lines.
        form->titleName->setText(QStringLiteral("before"));
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        writeFile(path, file);
        load(*form, path);
        QCOMPARE(form->getTitle(), title);
        QCOMPARE(form->getHeader(), header);
        QCOMPARE(form->getNesting(), nesting);
    }

    void disabledChoicesFollowTheirRules()
    {
        auto form = makeForm(Plain);
        form->setEnableOpt(false, true, true, false, true);
        form->setPdfPerm(false, true, false);
        const QString path = dir.filePath(QStringLiteral("rights.txt"));
        // Each line meets a different rule. Raw data without the data right stays unticked, Color
        // is ticked although its box is disabled, the password is taken, and the history with its
        // label is dropped.
        writeFile(path, "PlateOpt=3\r\nRawData=1\r\nColor=1\r\nPassword=pw\r\nHistory=1\r\nHistLabel=H\r\n");
        load(*form, path);
        QVERIFY(form->visitChk->isChecked());
        // The file asks for option 3, but after the load visitChk is the choice and getPlateOpt()
        // gives 1.
        QCOMPARE(form->getPlateOpt(), 1);
        QVERIFY(!form->rawCk->isChecked());
        QVERIFY(form->colorCk->isChecked() && !form->colorCk->isEnabled());
        QCOMPARE(form->getPassword(), QStringLiteral("pw"));
        QVERIFY(!form->isDoAudit());
        QVERIFY(form->getHistoryLabel().isEmpty());
    }

    void listModeImagesAndTheTaskSet()
    {
        auto form = makeForm(List);
        form->setEnableOpt(true, false, false, true, true);
        form->setPdfPerm(true, true, false);
        form->setPdfFileName(dir.filePath(QStringLiteral("list.pdf")));
        // The task set is ticked before raw data. In the file the order is the other way round,
        // RawData ahead of QcReportTask, and that decides what survives the load below.
        form->rptTaskCk->setChecked(true);
        form->rawCk->setChecked(true);
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        const QByteArray bytes = saved(*form, path);
        QVERIFY(bytes.contains("\r\nRawData=1\r\n"));
        QVERIFY(bytes.contains("\r\nQcReportTask=1\r\n"));
        // Repeats the image keys at the end, where the last value wins, so both are plainly 0 when
        // the load finishes. The images still stay on, because in list mode the reset ticks them
        // and a 0 doesn't untick them.
        writeFile(path, bytes + "AllImage=0\r\nPrimImage=0\r\n");
        load(*form, path);
        QVERIFY(form->isQcReportTask());
        QVERIFY(!form->isRawData()); // read before the task set was ticked
        QVERIFY(form->isPrmImages()); // values of 0 leave the reset's images
    }

    void aPackageFileReadInPlainMode()
    {
        // The package is selected by site, so the file should hold Select=1 with the list in
        // IdList, and a fresh package form should give it back from getSites().
        auto package = makeForm(Package);
        package->setPdfPerm(true, true, true);
        package->fileName->setText(dir.path());
        package->siteBox->setCurrentIndex(1);
        package->pidVal->setText(QStringLiteral("1-3"));
        package->auditCk->setChecked(true);
        package->bmLbl->setText(QStringLiteral("History"));
        const QString path = dir.filePath(QStringLiteral("package.txt"));
        QByteArray bytes = saved(*package, path);
        // A package writes Folder ahead of an empty OutFile, while a plain form writes OutFile
        // first. The search strings include the line ends, so they check this order too.
        QVERIFY(
            bytes.contains(QByteArray("\r\nFolder=" + QDir(dir.path()).absolutePath().toUtf8() + "\r\nOutFile=\r\n")));
        QVERIFY(bytes.contains("\r\nSelect=1\r\nIdList=1-3\r\n"));

        auto again = makeForm(Package);
        again->setPdfPerm(true, true, true);
        load(*again, path);
        QCOMPARE(again->getSites(), QStringLiteral("1-3"));
        QCOMPARE(again->getHistoryLabel(), QStringLiteral("History"));
        QVERIFY(again->isDoAudit());

        // QByteArray::replace() changes bytes in place and returns it, so the rewritten file now
        // has both an output file and a folder.
        writeFile(path, bytes.replace("OutFile=\r\n", "OutFile=/saved/out.pdf\r\n"));
        auto plain = makeForm(Plain);
        load(*plain, path);
        // A plain form shows OutFile in its field and has no use for Folder, but keeps it. Saving
        // writes the folder out again, so passing a package file through plain mode doesn't lose
        // it.
        QCOMPARE(plain->fileName->text(), QStringLiteral("/saved/out.pdf"));
        QCOMPARE(plain->getKeptPath(), QDir(dir.path()).absolutePath());
        const QByteArray back = saved(*plain, dir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(back.contains(
            QByteArray("\r\nOutFile=/saved/out.pdf\r\nFolder=" + QDir(dir.path()).absolutePath().toUtf8())));
    }

    void webClientIgnoresTheSavedOutput()
    {
        // The flag stays on through the load, since reading settings under the web client is the
        // case under test. The next init() turns it off.
        setWebClient(true);
        auto form = makeForm(Plain);
        form->setPdfFileName(QStringLiteral("/tmp/mail/caller.pdf"));
        const QString path = dir.filePath(QStringLiteral("web.txt"));
        writeFile(path, "OutFile=/other.pdf\n");
        load(*form, path);
        // Loading resets the form and then meets an OutFile line. Neither may touch the caller's
        // path, nor the short name shown in the field.
        QCOMPARE(form->getOutFile(), QStringLiteral("/tmp/mail/caller.pdf"));
        QCOMPARE(form->fileName->text(), QStringLiteral("caller.pdf"));
    }

    void failuresAreSaidInTheDialog()
    {
        auto form = makeForm(Plain);
        form->titleName->setText(QStringLiteral("kept"));
        // Cancelled file choices change nothing.
        FileDialogSeam::setNextAnswer(QStringList());
        form->slotReadLocal();
        QCOMPARE(form->getTitle(), QStringLiteral("kept"));
        // A folder cannot be written as a file; the name is shown as text.
        QTemporaryDir bad;
        // The angle brackets would be taken as a tag in a label that shows rich text. The message
        // has to carry them escaped, so that the user sees the real name.
        const QString folder = bad.filePath(QStringLiteral("a<b>"));
        QVERIFY(QDir().mkpath(folder));
        FileDialogSeam::setNextAnswer({ folder });
        form->slotSaveLocal();
        QCOMPARE(form->msgLbl->text(),
            QStringLiteral("Error: unable to open '%1': Is a directory").arg(folder.toHtmlEscaped()));
        // A failed save leaves the fields alone, unlike the failed read that follows.
        QCOMPARE(form->getTitle(), QStringLiteral("kept"));
        // An unreadable file: the dialog has been reset already.
        load(*form, bad.filePath(QStringLiteral("missing.txt")));
        QVERIFY(form->msgLbl->text().startsWith(QStringLiteral("Error: unable to open '")));
        // The form is reset before the file is opened, so a file that can't be read leaves the
        // fields empty instead of bringing back the old values.
        QVERIFY(form->getTitle().isEmpty());
    }
};
OST_TEST(BookmarkConfigTest)

#include "tst_bookmarkform.moc"
