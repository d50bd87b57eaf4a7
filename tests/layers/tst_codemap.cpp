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
        const QStringList found = codemap::check(f.readAll(), tree, 15000, 600);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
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
