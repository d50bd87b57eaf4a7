#include "CodeMap.h"
#include "OstTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// ARCHITECTURE.md stays a map a newcomer reads in minutes: at most 15 KB,
// no paragraph, list item or table cell over 600 characters, and every
// class, function or path it names still in the tree.
class CodeMapTest : public QObject
{
    Q_OBJECT

private slots:
    void theMapIsShortAndNamesWhatExists()
    {
        const QString root = QStringLiteral(OST_ROOT_DIR);
        QFile f(root + QStringLiteral("/ARCHITECTURE.md"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const codemap::Tree tree = codemap::readTree(root,
            { QStringLiteral("src"), QStringLiteral("server"), QStringLiteral("tests"), QStringLiteral("bench"),
                QStringLiteral("fuzz"), QStringLiteral("cmake"), QStringLiteral("demo"), QStringLiteral(".ci") });
        const QByteArray map = f.readAll();
        QStringList found = codemap::check(map, tree, 15000, 600);
        found += codemap::checkHeadings(map, root);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The sections the map sends the reader to: a heading the file has
    // passes, whatever its level, marks or the line break between the name
    // and it; a heading the file lacks, one inside a code fence, and a file
    // that is not there are each told.
    void aFixtureShowsEachMissingHeading()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        QVERIFY(writeFile(
            root + "/README.md", "# Tool\n\n## What it leaves out, by design ##\n\ntext\n\n```\n## Fenced\n```\n"));
        QVERIFY(writeFile(root + "/server/README.md", "# Server\n\n### Limits\n"));

        const QByteArray good = "Left out on purpose: README.md under\n\"What it leaves out, by design\".\n\n"
                                "See `server/README.md`'s section \"Limits\" and README.md's heading \"Tool\".\n";
        QCOMPARE(codemap::checkHeadings(good, root), QStringList());

        const QByteArray bad = "See README.md under \"What it does not do yet\", README.md section \"Fenced\"\n"
                               "and docs/GUIDE.md under \"Start\".\n";
        QCOMPARE(codemap::checkHeadings(bad, root),
            QStringList({ QStringLiteral("no heading \"What it does not do yet\" in README.md"),
                QStringLiteral("no heading \"Fenced\" in README.md"), QStringLiteral("no such file: docs/GUIDE.md") }));
    }

    // A small tree and map: a long paragraph, list item and table cell, a
    // map over its cap, a name and a path the tree lacks are each told; the
    // names, paths and patterns the tree holds pass.
    void aFixtureShowsEachFinding()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        QVERIFY(writeFile(root + "/src/model/Study.h", "class Study { bool Load(); };\n"));
        QVERIFY(writeFile(root + "/src/CMakeLists.txt", "add_library(ostrella_core)\n"));
        const codemap::Tree tree = codemap::readTree(root, { QStringLiteral("src") });

        const QByteArray good = "# Map\n\n`Study::Load()` in `model/Study.h` and `src/model`;\n"
                                "`ostrella_core`, `tests/<folder>`, `Study*.cpp`.\n\n"
                                "| a | b |\n|---|---|\n| `Study` | short |\n";
        QCOMPARE(codemap::check(good, tree, 1000, 200), QStringList());

        const QByteArray bad = "A paragraph that runs on well past forty characters\nover two lines.\n\n"
                               "- short\n- an item that runs on well past forty characters\n\n"
                               "| a | a cell that runs on well past forty characters |\n\n"
                               "`Record::Load` and `model/Record.h`.\n";
        const QStringList found = codemap::check(bad, tree, 100, 40);
        QCOMPARE(found.size(), 6);
        QVERIFY(found.at(0).startsWith(QStringLiteral("%1 bytes, more than 100").arg(bad.size())));
        QVERIFY2(found.at(1).contains("A paragraph that runs"), qPrintable(found.at(1)));
        QVERIFY2(found.at(2).contains("an item that runs"), qPrintable(found.at(2)));
        QVERIFY2(found.at(3).contains("a cell that runs"), qPrintable(found.at(3)));
        QCOMPARE(found.at(4), QStringLiteral("no such name: Record"));
        QCOMPARE(found.at(5), QStringLiteral("no such path: model/Record.h"));
    }
};

OST_TEST(CodeMapTest)
#include "tst_codemap.moc"
