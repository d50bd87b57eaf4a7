/*
 * Supplies inline helpers for building help sets on disk: one stores bytes at a path, the other
 * composes the XML text of a small profile, which can be handed to the first as its bytes.
 */
#pragma once

// Small help sets written into a temporary folder by the tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace helpfixture {

// Creates the parent folders first: "/t/h/a.dcf" makes "/t/h". The path needs a slash, since
// left(-1) yields the whole string. Returns the path, or a null string if opening fails.
inline QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return path;
}

// A 3.2 profile with its properties and one documentation of two levels.
inline QByteArray profile(const QByteArray &version = "3.2.0")
{
    // The version goes in unescaped, so it must be valid inside an XML attribute.
    return "<!DOCTYPE DCF>\n"
           "<vivudovozconfig version=\""
        + version
        + "\">\n"
          " <profile>\n"
          "  <property name=\"name\">ostrella</property>\n"
          "  <property name=\"title\">Ostrella Help</property>\n"
          "  <property name=\"startpage\">index.html</property>\n"
          "  <property name=\"aboutmenutext\">About Ostrella Client</property>\n"
          "  <property name=\"abouturl\">about.html</property>\n"
          " </profile>\n"
          " <DCF ref=\"index.html\" title=\"Ostrella\" icon=\"logo.png\">\n"
          "  <section ref=\"login.html\" title=\"Signing in\">\n"
          "   <keyword ref=\"login.html#pw\">password</keyword>\n"
          "   <section ref=\"login.html#server\" title=\"Servers\"/>\n"
          "  </section>\n"
          "  <section ref=\"router.chapter.html\" title=\"Fax router\"/>\n"
          " </DCF>\n"
          "</vivudovozconfig>\n";
}

} // namespace helpfixture
