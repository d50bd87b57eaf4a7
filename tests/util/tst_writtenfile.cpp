#include "OstTest.h"

#include "util/WrittenFile.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/stat.h>

// A PDF written by Qt's writer, then cut or shifted as a disk that filled
// or refused a write part way leaves it.
class WrittenFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray whole;

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        const QString path = dir.filePath(QStringLiteral("whole.pdf"));
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("page one"));
            writer.newPage();
            painter.drawText(100, 100, QStringLiteral("page two"));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
        QVERIFY(whole.size() > 1000);
    }

    void wholeAndCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isWhole");
        const qsizetype n = whole.size();
        QTest::newRow("whole") << whole << true;
        QTest::newRow("whole, blank lines after") << whole + "\r\n\n" << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("cut after the header") << whole.left(20) << false;
        QTest::newRow("cut in half") << whole.left(n / 2) << false;
        QTest::newRow("cut before the end mark") << whole.left(whole.lastIndexOf("%%EOF")) << false;
        QTest::newRow("cut inside the table") << whole.left(whole.lastIndexOf("trailer") - 5) << false;
        // A write lost in the middle while the trailer reached the disk:
        // the table is no longer where the trailer says.
        QTest::newRow("a block lost in the middle") << whole.left(n / 3) + whole.mid(n / 3 + 512) << false;
        QTest::newRow("no pdf at all") << QByteArray(4096, 'x') << false;
    }

    void wholeAndCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isWhole);
        const QString path = put(QStringLiteral("out.pdf"), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(WrittenFile::isWholePdf(path), isWhole);
    }

    // A pipe or a folder holds no PDF, and asking reads nothing of a pipe.
    void onlyPlainFilesAreWhole()
    {
        const QString pipe = dir.filePath(QStringLiteral("pipe.pdf"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
        for (const QString &path : { pipe, folder })
            QVERIFY2(!WrittenFile::isWholePdf(path), qPrintable(path));
        QVERIFY(!WrittenFile::isWholePdf(dir.filePath(QStringLiteral("none.pdf"))));
        QVERIFY(!WrittenFile::isWholePdf(QString()));
    }
};
OST_TEST(WrittenFileTest)
#include "tst_writtenfile.moc"
