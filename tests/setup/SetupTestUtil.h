#pragma once

// Loading and writing setup texts from memory for the setup tests.

#include "TestSupport.h"

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTextStream>

namespace setuptest {

inline bool loadText(Study &study, const QByteArray &text, bool validate)
{
    QByteArray copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    return study.loadJSON(stream, validate);
}

inline QByteArray demoSetup()
{
    QFile file(QDir::cleanPath(ost::testDataDir() + QStringLiteral("/../../demo/studies/254/setup.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QString saveJson(Study &study, bool indent = false)
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    study.saveJSON(stream, indent, false);
    stream.flush();
    return text;
}

// A setup document around the given study members (each a `"key": value`
// list, without the outer braces).
inline QByteArray setupDocument(const QByteArray &members, const QByteArray &version = "2014.0.0")
{
    return "{\"study\": {\"version\": \"" + version + "\"" + (members.isEmpty() ? "" : ", ") + members + "}}";
}

} // namespace setuptest
