#include "OstTest.h"

#include "EcFixture.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace {

QByteArray demoFile(const char *relative)
{
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int fieldType(const QString &name)
{
    static const QHash<QString, int> types = { { "Number", T_INT }, { "String", T_STRING }, { "Date", T_DATE },
        { "Time", T_TIME }, { "Choice", T_CHOICE }, { "Check", T_CHECK }, { "VAS", T_VAS } };
    return types.value(name, T_UNKNOWN);
}

// The demo study's modules and every field of every plate, entered as the
// schema builder enters them; the number of fields entered. The names of
// the checks the fields run go to checks.
int enterDemoSchema(QStringList &checks)
{
    static const QRegularExpression call(QStringLiteral("(\\w+)\\s*\\("));
    const QJsonObject study = QJsonDocument::fromJson(demoFile("setup.json")).object()["study"].toObject();
    QHash<int, int> typeOfField;
    for (const QJsonValue m : study["modules"].toArray()) {
        vxlookup(m["name"].toString().toUtf8().constData(), SYM_MODULE, 1);
        for (const QJsonValue f : m["fields"].toArray())
            typeOfField.insert(f["id"].toInt(), fieldType(f["type"].toString()));
    }
    int entered = 0;
    for (const QJsonValue p : study["plates"].toArray()) {
        for (const QJsonValue ref : p["moduleRefs"].toArray()) {
            for (const QJsonValue f : ref["fieldRefs"].toArray()) {
                ectest::addField(f["name"].toString().toUtf8().constData(), p["number"].toInt(), f["number"].toInt(),
                    typeOfField.value(f["fieldId"].toInt(), T_UNKNOWN));
                ++entered;
                for (const char *key : { "fieldEnter", "fieldExit", "plateEnter", "plateExit" }) {
                    auto it = call.globalMatch(f[QLatin1String(key)].toString());
                    while (it.hasNext())
                        checks << it.next().captured(1);
                }
            }
        }
    }
    return entered;
}

} // namespace

// The demo study's edit checks, as the stand-in server holds them, compile
// against the study's own fields and define every check its setup runs.
class EcDemoStudyTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ectest::reset(); }

    void demoChecksCompileCleanly()
    {
        QStringList checks;
        QVERIFY(enterDemoSchema(checks) > 20);
        QVERIFY(checks.size() >= 5);
        const QByteArray source = demoFile("editchecks.src");
        QVERIFY(!source.isEmpty());
        const int errors = ectest::compileSource(source);
        if (!ectest::messages().isEmpty())
            qWarning() << ectest::messages();
        QCOMPARE(errors, 0);
        QCOMPARE(warning_cnt, 0);
        // Every check a field of the setup runs is an edit of the program.
        for (const QString &name : checks) {
            symbol_s *s = vxlookup(name.toUtf8().constData(), 0, 0);
            QVERIFY2(s && s->defn && (s->defn->flags & DEFN_EDIT) && s->defn->code, qPrintable(name));
        }
    }
};
OST_TEST(EcDemoStudyTest)

#include "tst_ecdemo.moc"
