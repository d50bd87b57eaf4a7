#include "OstTest.h"

#include "EcFixture.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
// schema builder enters them; the number of fields entered.
int enterDemoSchema()
{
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
            }
        }
    }
    return entered;
}

} // namespace

// The demo study's edit checks, as the stand-in server holds them, compile
// against the study's own fields.
class EcDemoStudyTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ectest::reset(); }

    void demoChecksCompileCleanly()
    {
        QVERIFY(enterDemoSchema() > 20);
        const QByteArray source = demoFile("editchecks.src");
        QVERIFY(!source.isEmpty());
        const int errors = ectest::compileSource(source);
        if (!ectest::messages().isEmpty())
            qWarning() << ectest::messages();
        QCOMPARE(errors, 0);
        QCOMPARE(warning_cnt, 0);
        for (const char *edit :
            { "check_birth_date", "check_weight", "check_visit_date", "default_ae_start", "check_adverse_event" }) {
            symbol_s *s = vxlookup(edit, 0, 0);
            QVERIFY2(s && s->defn && (s->defn->flags & DEFN_EDIT) && s->defn->code, edit);
        }
    }
};
OST_TEST(EcDemoStudyTest)

#include "tst_ecdemo.moc"
