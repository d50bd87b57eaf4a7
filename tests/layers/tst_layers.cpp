#include "LayerOrder.h"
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

QStringList texts(const QList<layers::Finding> &found)
{
    QStringList out;
    for (const layers::Finding &f : found)
        out.append(f.text());
    return out;
}

} // namespace

// The folders of src/ keep one order: every include between two of them
// points down, as src/layers.txt lists them.
class LayersTest : public QObject
{
    Q_OBJECT

private slots:
    void theSourceTreeKeepsTheOrder()
    {
        const QString src = QStringLiteral(OST_SRC_DIR);
        layers::Order order;
        QString error;
        QVERIFY2(layers::readOrder(src + QStringLiteral("/layers.txt"), &order, &error), qPrintable(error));
        // Every folder with sources is a node.
        for (const QString &folder : QDir(src).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(order.nodes.contains(folder), qPrintable(folder + QStringLiteral(" is not in layers.txt")));
        const QStringList found = texts(layers::check(src, order));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A small tree of three nodes: what points up and what no node holds
    // are each named with their file (and line and nodes); what points down
    // and includes of files outside the tree pass. An order file that is not
    // well formed is refused with the line.
    void aFixtureTreeShowsEachFinding()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        layers::Order order;
        QString error;
        QVERIFY(writeFile(root + "/layers.txt", "# lowest first\nbase\nbase/gui\nbase\ntop\n"));
        QVERIFY(!layers::readOrder(root + "/layers.txt", &order, &error));
        QVERIFY2(error.contains("line 4: base is named twice"), qPrintable(error));
        QVERIFY(writeFile(root + "/layers.txt", "# lowest first\nbase\nbase/gui\n\n[later]\nbase -> top\n"));
        QVERIFY(!layers::readOrder(root + "/layers.txt", &order, &error));
        QVERIFY2(error.contains("line 5"), qPrintable(error));

        QVERIFY(writeFile(root + "/layers.txt", "# lowest first\nbase\nbase/gui\ntop\n"));
        QVERIFY2(layers::readOrder(root + "/layers.txt", &order, &error), qPrintable(error));
        QCOMPARE(order.nodeOf("base/gui/Form.h"), QStringLiteral("base/gui"));
        QCOMPARE(order.nodeOf("base/Model.h"), QStringLiteral("base"));
        QCOMPARE(order.nodeOf("basement/Other.h"), QString());

        QVERIFY(writeFile(root + "/base/Model.h", "#pragma once\n#include <QString>\n#include \"Local.h\"\n"));
        QVERIFY(writeFile(root + "/base/Model.cpp", "#include \"base/Model.h\"\n#include \"top/Main.h\"\n"));
        QVERIFY(writeFile(root + "/base/gui/Form.h", "#pragma once\n#include \"base/Model.h\"\n"));
        QVERIFY(writeFile(root + "/base/gui/Form.cpp",
            "#include \"base/gui/Form.h\"\n\n  #  include \"top/Main.h\"\n#include \"ui_Form.h\"\n"));
        QVERIFY(
            writeFile(root + "/top/Main.h", "#pragma once\n#include \"base/gui/Form.h\"\n#include \"gone/Old.h\"\n"));
        QVERIFY(writeFile(root + "/stray/Loose.h", "#pragma once\n"));

        QCOMPARE(texts(layers::check(root, order)),
            QStringList({
                "base/Model.cpp:2: base includes top, which is above it",
                "base/gui/Form.cpp:3: base/gui includes top, which is above it",
                "stray/Loose.h: its folder is no node of the order",
            }));
    }
};

OST_TEST(LayersTest)
#include "tst_layers.moc"
