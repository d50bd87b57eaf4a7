#include "OstTest.h"

#include "model/CenterList.h"
#include "model/Record.h"
#include "model/WireText.h"
#include "views/core/ReportData.h"
#include "views/core/ViewDataList.h"

#include <QTextStream>

#include <functional>

namespace {

// What a text typed into a field reads back as: a "|" became "?" and every
// CR, LF or CR LF one line feed; everything else as typed.
QString readBack(QString typed)
{
    typed.replace(QLatin1Char('|'), QLatin1Char('?'));
    typed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    typed.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return typed;
}

// Writes the text into one kind of line and reads it back from that line.
using RoundTrip = std::function<QString(const QString &)>;

// A record line of four fields whose third holds the text.
QString recordLine(const QString &text)
{
    Record r(4);
    r.setField(0u, 1);
    r.setField(1u, 2);
    r.setField(2u, text);
    r.setField(3u, 4);
    QByteArray wire;
    r.appendWireLine(wire);
    // The byte writer and the text writer agree.
    return QString::fromUtf8(wire) == "d|" + r.getRecordString() + "|\r\n" ? r.getRecordString()
                                                                           : QStringLiteral("<writers differ>");
}

QList<QPair<const char *, RoundTrip>> kinds()
{
    return {
        { "record text reader",
            [](const QString &t) { return Record(LocalLine::ofFile(recordLine(t) + QLatin1Char('|'))).getField(2); } },
        { "record byte reader",
            [](const QString &t) {
                const QByteArray line = (recordLine(t) + QLatin1Char('|')).toUtf8();
                return Record(LocalLine::ofFile(QByteArrayView(line))).getField(2);
            } },
        { "query details",
            [](const QString &t) {
                QC_record q(7u);
                q.setQuery(t);
                return QC_record(q.getRecordString(nullptr, 254, -1)).query;
            } },
        { "query reply",
            [](const QString &t) {
                QC_record q(7u);
                q.setQcReply(t, QString());
                return QC_record(q.getRecordString(nullptr, 254, -1)).reply;
            } },
        { "reason",
            [](const QString &t) {
                RSN_record r(7u);
                r.setText(t);
                return RSN_record(r.getRecordString(nullptr, 254)).text;
            } },
        { "lost page",
            [](const QString &t) {
                LOST_record l(QStringLiteral("0|1|x|254|7|12|1001|3||c|m"));
                l.reasonText = t;
                return LOST_record(l.getRecordString(nullptr, 254)).reasonText;
            } },
        { "site",
            [](const QString &t) {
                Center c(5);
                c.texts = QStringList(9, QString());
                c.texts[1] = t;
                QString line;
                QTextStream out(&line);
                c.save_record(out);
                out.flush();
                QTextStream in(&line);
                Center back(0);
                return back.parse_record(in) ? back.getName() : QStringLiteral("<unread>");
            } },
        { "view",
            [](const QString &t) {
                ViewData v;
                v.fields[1] = t;
                return ViewData(v.getRecordString()).fields.value(1);
            } },
        { "report",
            [](const QString &t) {
                ReportData r;
                r.fields[1] = t;
                return ReportData(r.getRecordString()).fields.value(1);
            } },
    };
}

} // namespace

// A text that travels in a "|" line reads back as it was typed, whatever
// backslashes it holds; only a "|" and the kind of line break change.
class WireTextTest : public QObject
{
    Q_OBJECT
private slots:
    void typedTextsReadBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("backslash before n") << QStringLiteral("see C:\\new folder");
        QTest::newRow("two backslashes before n") << QStringLiteral("a\\\\nb");
        QTest::newRow("three backslashes before n") << QStringLiteral("a\\\\\\nb");
        QTest::newRow("backslash before a line break") << QStringLiteral("C:\\\nnext");
        QTest::newRow("backslash before CR LF") << QStringLiteral("C:\\\r\nnext");
        QTest::newRow("backslash at the end") << QStringLiteral("ends in \\");
        QTest::newRow("share path") << QStringLiteral("\\\\server\\share\\n1");
        QTest::newRow("bar, CR, LF, CR LF") << QStringLiteral("a|b\rc\nd\r\ne");
        QTest::newRow("line breaks only") << QStringLiteral("\n\r\n\r");
        QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00f6\u00dfe \u20ac \u65e5\u672c\\n\U0001F600\\");
    }

    void typedTextsReadBack()
    {
        QFETCH(QString, typed);
        for (const auto &kind : kinds())
            QVERIFY2(kind.second(typed) == readBack(typed), kind.first);
    }

    // The line keeps the form every reader of the server's files knows: a
    // line break is a backslash and "n", and a backslash that stands before
    // no "n" or line break is written as it is.
    void wireForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wire");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("typed backslash n") << QStringLiteral("C:\\new") << QStringLiteral("C:\\\\new");
        QTest::newRow("backslash before a line break") << QStringLiteral("a\\\nb") << QStringLiteral("a\\\\\\nb");
        QTest::newRow("other backslashes") << QStringLiteral("\\\\srv\\x\\") << QStringLiteral("\\\\srv\\x\\");
        QTest::newRow("bar") << QStringLiteral("a|b") << QStringLiteral("a?b");
    }

    void wireForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, wire);
        QCOMPARE(WireText::escape(typed), wire);
        QByteArray bytes;
        WireText::appendEscapedUtf8(bytes, typed);
        QCOMPARE(QString::fromUtf8(bytes), wire);
        QCOMPARE(WireText::unescape(wire), readBack(typed));
    }

    // A query's reported value keeps its line breaks as "\n" in memory (the
    // form the query dialogs show); it travels and reads back unchanged.
    void queryValueKeepsItsForm()
    {
        QC_record q(7u);
        q.setValue(QStringLiteral("C:\\new\nline|x"));
        QCOMPARE(q.value, QStringLiteral("C:\\new\\nline|x"));
        const QString line = q.getRecordString(nullptr, 254, -1);
        QCOMPARE(line.section(QLatin1Char('|'), 13, 13), QStringLiteral("C:\\new\\nline?x"));
        QCOMPARE(QC_record(line).value, QStringLiteral("C:\\new\\nline?x"));
    }
};

OST_TEST(WireTextTest)
#include "tst_wiretext.moc"
