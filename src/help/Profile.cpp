/*
 * Holds a documentation set as maps keyed by title beside a flat list of contents files, and
 * builds the built-in set. A contents file enters through addDCFTitle(); its icon, index page and
 * image folder are tied to it by the same title string alone. Two static functions convert paths
 * between the stored form with the placeholder and the form that can be opened.
 */
#include "help/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

static const QLatin1String docPathPlaceholder("$DOCPATH$");

Profile::Profile()
    : valid(true)
    , type(DefaultProfile)
    , dparser(nullptr)
{ }

void Profile::addProperty(const QString &name, const QString &value)
{
    props[name] = value;
}

void Profile::addDCF(const QString &file)
{
    if (!docs.contains(file))
        docs.append(file);
}

// The path is made absolute first, so dcfTitles and docs hold the same string.
// removeDocFileEntry() compares strings exactly and finds both only when it is given that absolute
// form.
void Profile::addDCFTitle(const QString &file, const QString &title)
{
    const QString absFile = QFileInfo(file).absoluteFilePath();
    dcfTitles[title] = absFile;
    if (!docs.contains(absFile))
        docs.append(absFile);
}

void Profile::addDCFIcon(QString title, const QString &icon)
{
    icons[title] = icon;
}

void Profile::addDCFIndexPage(QString title, const QString &page)
{
    indexPages[title] = page;
}

void Profile::addDCFImageDir(QString title, const QString &folder)
{
    imageDirs[title] = folder;
}

void Profile::removeDocFileEntry(const QString &file)
{
    docs.removeAll(file);
    // The titles are collected first, because removing from dcfTitles inside the loop would
    // invalidate its iterator.
    QStringList gone;
    for (auto it = dcfTitles.cbegin(); it != dcfTitles.cend(); ++it)
        if (it.value() == file)
            gone.append(it.key());
    for (const QString &title : gone) {
        icons.remove(title);
        indexPages.remove(title);
        imageDirs.remove(title);
        dcfTitles.remove(title);
    }
}

QString Profile::documentationPath()
{
    QString path = QLibraryInfo::path(QLibraryInfo::DocumentationPath);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// With the documentation in /opt/doc, "$DOCPATH$/html/qt.dcf" becomes "/opt/doc/html/qt.dcf"; a
// name without the placeholder comes back unchanged.
QString Profile::loadableFilePath(const QString &name)
{
    if (name.startsWith(docPathPlaceholder))
        return documentationPath() + name.mid(docPathPlaceholder.size());
    return name;
}

QString Profile::storableFilePath(const QString &name)
{
    const QString docPath = documentationPath();
    // Every string starts with an empty one, so without the isEmpty() test an unknown
    // documentation folder would put the placeholder before every path.
    if (!docPath.isEmpty() && name.startsWith(docPath))
        return docPathPlaceholder + name.mid(docPath.size());
    return name;
}

Profile *Profile::createDefaultProfile(const QString &docPath)
{
    // A docPath of "/opt/doc" gives "/opt/doc/html/"; the trailing slash lets file names be
    // appended directly below.
    const QString path = (docPath.isEmpty() ? documentationPath() : docPath) + QLatin1String("/html/");

    auto *profile = new Profile;
    profile->valid = true;
    profile->type = DefaultProfile;
    profile->props[QStringLiteral("name")] = QStringLiteral("default");
    profile->props[QStringLiteral("applicationicon")] = QStringLiteral("appicon.png");
    profile->props[QStringLiteral("aboutmenutext")] = QStringLiteral("About Qt");
    profile->props[QStringLiteral("abouturl")] = QStringLiteral("about_qt");
    profile->props[QStringLiteral("basepath")] = path;
    profile->props[QStringLiteral("startpage")] = path + QLatin1String("index.html");

    struct Manual
    {
        const char *title;
        const char *file;
        const char *icon;
        const char *index;
    };
    static const Manual manuals[] = {
        { "Qt Reference Documentation", "qt.dcf", "qt.png", "index.html" },
        { "Qt Designer Manual", "designer.dcf", "designer.png", "designer-manual.html" },
        { "Qt Linguist Manual", "linguist.dcf", "linguist.png", "linguist-manual.html" },
        { "qmake Manual", "qmake.dcf", "qmake.png", "qmake-manual.html" },
        { "Qt Tools Manual", "tools.dcf", "tools.png", "tools-manual.html" },
    };
    for (const Manual &m : manuals) {
        const QString title = QString::fromLatin1(m.title);
        profile->addDCFTitle(path + QLatin1String(m.file), title);
        profile->addDCFIcon(title, QString::fromLatin1(m.icon));
        profile->addDCFIndexPage(title, path + QLatin1String(m.index));
        profile->addDCFImageDir(title, QStringLiteral("../../gif/"));
    }
    return profile;
}
