#include "DataFormFixture.h"
#include "OstTest.h"

#include "entry/gui/VXlineWidget.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Makes every definition of the field named `name` essential.
QJsonValue withEssential(const QJsonValue &value, const QString &name)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withEssential(v, name));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = withEssential(it.value(), name);
    if (o.value(QStringLiteral("name")).toString() == name)
        o.insert(QStringLiteral("required"), QStringLiteral("Essential"));
    return o;
}

} // namespace

// Missing-value codes on the Data page against vxserver, on a study whose
// initials (patient page, plate 1) are essential.
class MissingCodesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    bool essentialInitials(QString *why)
    {
        QFile setup(server.dataDir() + QStringLiteral("/studies/254/setup.json"));
        if (!setup.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no setup in the seed");
            return false;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(setup.readAll());
        setup.close();
        const QJsonValue changed = withEssential(doc.object(), QStringLiteral("INITIALS"));
        const QByteArray bytes = QJsonDocument(changed.toObject()).toJson();
        if (!setup.open(QIODevice::WriteOnly | QIODevice::Truncate) || setup.write(bytes) != bytes.size()) {
            *why = QStringLiteral("cannot change the setup");
            return false;
        }
        setup.close();
        return server.restart(why);
    }

private slots:
    void initTestCase() { OST_START_SEEDED_SERVER(server, essentialInitials); }

    void cleanup() { ModalSeam::clear(); }

    // With a code chosen on another field, Ctrl+M in the essential field
    // says it cannot be marked missing and leaves it as it was; the save
    // keeps its value and the other field's code.
    void controlMLeavesAnEssentialFieldAlone()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.form->activateWindow();
        if (!QTest::qWaitForWindowActive(s.form.get()))
            QSKIP("no active window on this platform");
        QVERIFY(s.openPage(1, 1001, 0, 1));

        FieldWidget *birth = s.field(QStringLiteral("BirthDate"));
        QVERIFY(birth && birth->line_widget);
        QTest::mouseClick(birth->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), birth);
        // The Missing Value menu's choice for the date of birth.
        s.view()->slotFieldMarkMissing(QStringLiteral("Not done"));
        QCOMPARE(birth->getMissingValue(), QStringLiteral(".N"));
        QCOMPARE(EDC::getLastMissing(), QStringLiteral(".N"));

        FieldWidget *initials = s.field(QStringLiteral("Initials"));
        QVERIFY(initials && initials->line_widget && initials->field->isEssential());
        QTest::mouseClick(initials->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), initials);
        // The message is answered before it comes, and it must have taken the
        // answer: a field marked missing after all fails here at once.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QTest::keyClick(initials->line_widget, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Mark Field Missing"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br>Can not mark essential field missing."));
        QVERIFY(initials->getMissingValue().isEmpty());
        QCOMPARE(initials->line_widget->text(), QStringLiteral("ABC"));

        QVERIFY(s.form->saveAndAdvance(SAVE_PENDING));
        const QByteArray stored = server.storedPage("id=1001&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|3|") && stored.contains("|1001|ABC|.N|"), stored.constData());
    }
};

OST_TEST(MissingCodesTest)
#include "tst_missingcodes.moc"
