#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class Record;
class Study;

// The page printer of a study. Until page printing is built it keeps the
// output file and the last request (output kind, flags, the records' keys
// and the image choice) and prints nothing.
class EdcPrint
{
public:
    explicit EdcPrint(Study *study);

    void setOutputFile(const QString &path) { outputFile = path; }
    QString getOutputFile() const { return outputFile; }
    bool printFax(int outputKind, int printFlags, const QList<Record *> &records, bool allImages);

    // What the last printFax of any printer was asked, for the callers'
    // tests: "kind|flags|all|pid:visit:plate,..." and the file.
    static QString lastRequest();
    static QString lastFile();

private:
    QPointer<Study> study;
    QString outputFile;
};
