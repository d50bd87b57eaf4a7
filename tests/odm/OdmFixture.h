#pragma once

// What the ODM tests share: the demo study's setup and tables read from the
// seed, the schema check of a written file with xmllint, and the check that
// every OID reference of a file names a definition of the file.

#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>

#include <memory>

namespace odmtest {

inline QByteArray demoFile(const QString &relative)
{
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Study 254 as the seed sets it up: plates, modules, visit map, missing
// values and level labels; no connection.
inline std::unique_ptr<Study> demoStudy()
{
    auto study = std::make_unique<Study>();
    QByteArray setup = demoFile(QStringLiteral("setup.json"));
    QTextStream stream(&setup, QIODevice::ReadOnly);
    if (!study->loadJSON(stream, true))
        return nullptr;
    study->setNumberName(254, QStringLiteral("Demo"));
    // A user who sees every site, visit and plate.
    EdcUserPerm *perm = study->getUserPerm();
    perm->addRolePerm(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
    study->visitMap.setEdcUserPerm(perm);
    QByteArray visits = demoFile(QStringLiteral("visitmap"));
    QTextStream vs(&visits, QIODevice::ReadOnly);
    study->visitMap.load(vs);
    QByteArray missing = demoFile(QStringLiteral("missingmap"));
    QTextStream ms(&missing, QIODevice::ReadOnly);
    study->missingMap.load(ms);
    return study;
}

// xmllint's verdict on the file against the ODM 1.3.2 schema: empty when
// the file is valid, else what xmllint said.
inline QString schemaErrors(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
        { QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
            QStringLiteral(OST_ODM_SCHEMA), path });
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardError());
}

inline bool haveXmllint()
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), { QStringLiteral("--version") });
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Every reference that names no definition of its kind in the file, as
// "Element/Attribute=OID".
inline QStringList unresolvedOids(const QByteArray &xml)
{
    static const QHash<QString, QString> defs
        = { { "StudyEventDef", "SE" }, { "FormDef", "F" }, { "ItemGroupDef", "IG" }, { "ItemDef", "IT" },
              { "CodeList", "CL" }, { "MeasurementUnit", "MU" }, { "Study", "S" }, { "MetaDataVersion", "MDV" } };
    struct Ref
    {
        QString element, attribute, kind;
    };
    static const QList<Ref> refs = { { "StudyEventRef", "StudyEventOID", "SE" }, { "FormRef", "FormOID", "F" },
        { "ItemGroupRef", "ItemGroupOID", "IG" }, { "ItemRef", "ItemOID", "IT" },
        { "CodeListRef", "CodeListOID", "CL" }, { "MeasurementUnitRef", "MeasurementUnitOID", "MU" },
        { "ClinicalData", "StudyOID", "S" }, { "ClinicalData", "MetaDataVersionOID", "MDV" },
        { "StudyEventData", "StudyEventOID", "SE" }, { "FormData", "FormOID", "F" },
        { "ItemGroupData", "ItemGroupOID", "IG" }, { "ItemData", "ItemOID", "IT" } };
    QHash<QString, QSet<QString>> defined;
    QList<QPair<QString, QString>> used;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = r.name().toString();
        if (defs.contains(name))
            defined[defs.value(name)].insert(r.attributes().value(QStringLiteral("OID")).toString());
        for (const Ref &ref : refs)
            if (ref.element == name)
                used.append({ ref.kind,
                    name + QLatin1Char('/') + ref.attribute + QLatin1Char('=')
                        + r.attributes().value(ref.attribute).toString() });
    }
    QStringList out;
    if (r.hasError())
        out << QStringLiteral("not well formed: ") + r.errorString();
    for (const auto &u : used) {
        const QString oid = u.second.mid(u.second.indexOf(QLatin1Char('=')) + 1);
        if (!defined.value(u.first).contains(oid))
            out << u.second;
    }
    return out;
}

// The items of one CodeList of the file as "value=decode".
inline QStringList codeListItems(const QByteArray &xml, const QString &oid)
{
    QStringList out;
    QXmlStreamReader r(xml);
    bool inside = false;
    QString value;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("CodeList"))
            inside = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("CodeList"))
            inside = r.attributes().value(QStringLiteral("OID")) == oid;
        else if (inside && r.name() == QLatin1String("CodeListItem"))
            value = r.attributes().value(QStringLiteral("CodedValue")).toString();
        else if (inside && r.name() == QLatin1String("TranslatedText"))
            out << value + QLatin1Char('=') + r.readElementText();
    }
    return out;
}

// The attributes of the first element of that name whose OID (or, for
// refs, first attribute) is the given one, as "name=value" in order.
inline QStringList attributesOf(const QByteArray &xml, const QString &element, const QString &oid)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != element)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (a.isEmpty() || a.first().value() != oid)
            continue;
        QStringList out;
        for (const QXmlStreamAttribute &x : a)
            out << x.name().toString() + QLatin1Char('=') + x.value().toString();
        return out;
    }
    return {};
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace odmtest
