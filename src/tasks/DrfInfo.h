#pragma once

#include <QList>
#include <QString>

// One data retrieval file of a folder or of the server's list.
class DrfInfo
{
public:
    DrfInfo(const QString &fileName, const QString &creationText, const QString &descriptionText, int n, bool isLocal)
        : name(fileName)
        , creation(creationText)
        , description(descriptionText)
        , number(n)
        , local(isLocal)
    { }

    QString name;
    QString creation;
    QString description;
    int number;
    bool local;
};

// The retrieval files of a folder, or of the server, in list order; the list
// owns its entries.
class DrfInfoList
{
public:
    DrfInfoList() = default;
    ~DrfInfoList() { clear(); }
    DrfInfoList(const DrfInfoList &) = delete;
    DrfInfoList &operator=(const DrfInfoList &) = delete;

    bool setPath(const QString &folder);
    QString getPath() const { return folder; }
    QString errorString() const { return error; }
    // Appends the folder's retrieval files that can be read.
    bool buildDrfList();
    // The creation text and description of a file's first non-empty line
    // when it is a comment; false when the file cannot be opened.
    static bool readDrf(const QString &path, QString &creation, QString &description);
    // Appends the entry of one line of the server's list.
    void load(const QString &line);

    int count() const { return int(entries.size()); }
    DrfInfo *first();
    DrfInfo *next();
    DrfInfo *find(const QString &name);
    void append(DrfInfo *entry) { entries.append(entry); }
    void clear();
    const QList<DrfInfo *> &getEntries() const { return entries; }

    static bool isDrfFile(const QString &name);
    QString fileName(const QString &name) const;

private:
    QString error;
    QString folder;
    QList<DrfInfo *> entries;
    qsizetype cursor = 0;
};
