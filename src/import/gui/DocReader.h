#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProgressDialog;

// Renders the pages of a PDF file with the page renderer VXgs beside the
// program into numbered PNG files of a private temporary folder, then loads
// each page, reads its barcode and keeps one entry per page: plate, visit,
// study and the page file, joined by "|". A modal progress dialog with a
// Cancel button shows the work. The page files live until clear() or the
// reader's end.
class DocReader : public QObject
{
    Q_OBJECT
public:
    explicit DocReader(QObject *parent = nullptr);
    ~DocReader() override;

    bool readPDF(const QString &file, const QString &baseName, const QString &title, bool closeAfter);
    int numImages() const { return int(pages.size()); }
    QString getPlate(int index) const;
    QString getVisit(int index) const;
    QString getStudy(int index) const;
    QString getImage(int index) const;
    QString getErrMsg() const { return errMsg; }
    void clear();

    void readBarcode(const QString &prefix);
    QImage loadImage(const QString &file);
    void removeTmpFiles(const QString &prefix);

    bool aborted = false;
    int progressValue = 0;
    int progressMaximum = 100;
    QProgressDialog *progress = nullptr;
    QString errMsg;
    QString gsPath;
    QString tmpDir;
    QStringList tmpPrefixes;
    QStringList pages;
    // The renderer is stopped, and the reading fails, after this long.
    int timeLimitMs = 10 * 60 * 1000;

protected slots:
    void slotUpdateProgress();

private:
    QString field(int index, int number) const;
    // The page files live here, where no other program writes.
    std::unique_ptr<QTemporaryDir> privateDir;
};
