#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class DocuParser;

// One set of help documentation: its properties (name, window title, start
// page, About entry) and its contents files, each under a title with its
// icon, index page and image folder. The profile reader fills it; the help
// configuration keeps it and stores a built-in one in the settings.
class Profile
{
public:
    enum ProfileType { DefaultProfile, UserProfile };

    Profile();

    bool isValid() const { return valid; }

    void addProperty(const QString &name, const QString &value);
    void addDCF(const QString &file);
    void addDCFTitle(const QString &file, const QString &title);
    void addDCFIcon(QString title, const QString &icon);
    void addDCFIndexPage(QString title, const QString &page);
    void addDCFImageDir(QString title, const QString &folder);
    bool hasDocFile(const QString &file) const { return docs.contains(file); }
    void removeDocFileEntry(const QString &file);

    ProfileType profileType() const { return type; }
    void setProfileType(ProfileType t) { type = t; }
    DocuParser *docuParser() const { return dparser; }
    void setDocuParser(DocuParser *p) { dparser = p; }

    // A stored path may begin with "$DOCPATH$" in place of the toolkit's
    // documentation folder, so stored profiles survive a move of it.
    static QString loadableFilePath(const QString &name);
    static QString storableFilePath(const QString &name);
    static QString documentationPath();

    // The profile named "default" of the toolkit's own manuals under
    // docPath (the toolkit's documentation folder when empty) + "/html/".
    // The caller owns it.
    static Profile *createDefaultProfile(const QString &docPath = QString());

    uint valid : 1;
    ProfileType type;
    DocuParser *dparser;
    QMap<QString, QString> props;
    QMap<QString, QString> icons;
    QMap<QString, QString> indexPages;
    QMap<QString, QString> imageDirs;
    QMap<QString, QString> dcfTitles;
    QStringList docs;
};
