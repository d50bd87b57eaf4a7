#pragma once

#include "output/core/BookmarkWriter.h"

#include "model/PageMap.h"
#include "model/SortMap.h"
#include "model/VisitMap.h"
#include "util/OutputFile.h"

#include <QHash>
#include <QList>
#include <QPointer>

class EdcTask;
class QTextStream;
class VXeventLoop;

// The progress window of a bookmarked-PDF run, filled by the window half.
class BookmarkProgress
{
public:
    virtual ~BookmarkProgress() = default;
    // A single document counts steps; a package run counts patients and
    // neither resets nor closes by itself.
    virtual void open(bool packageRun, int maximum, const QString &label, const QString &title) = 0;
    // Shows the window at its least size, new or handed in.
    virtual void present() = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setLabel(const QString &label) = 0;
    // Lets pending events run; true once the user pressed Cancel.
    virtual bool cancelRequested() = 0;
    virtual void cancel() = 0;
    virtual void close() = 0;
};

// The builder half of the bookmarked PDF: the record set of the open study,
// the options, the record and change-history requests, which pages each
// record gives and in which order, progress, errors and the HTML summary
// of the options (details). It drives the writer below it; the window half
// above it draws the page pictures and shows the progress.
class BookmarkBuilder : public BookmarkWriter
{
    Q_OBJECT
public:
    explicit BookmarkBuilder(Study *study, QObject *parent = nullptr);
    ~BookmarkBuilder() override;

    bool init(const QString &password, const QString &visitMapFile, const QString &fileMapFile,
        const QString &sortMapFile, const QString &pageMapFile, const QString &blinds, const QString &title,
        const QString &header, const QString &footer, int blindMargin, int nesting, bool sortEnabled);
    bool init(const QString &outFile, const QString &password, const QString &visitMapFile, const QString &fileMapFile,
        const QString &sortMapFile, const QString &pageMapFile, const QString &blinds, const QString &title,
        const QString &header, const QString &footer, int blindMargin, int nesting, bool sortEnabled);
    bool setOutputPdf(const QString &path);
    void setRecord(quint64 id, unsigned int plate, unsigned int visit);
    // Key lines of patient id, plate and visit joined by "|".
    void setRecords(const QStringList &keys);
    void setRecords(EdcTask *task);
    void keyClear();
    // The number of pages placed; 0 on failure or cancel.
    int create(bool prmImages, bool allImages, bool rawData, bool faxData, bool lostData, bool colorPdf, bool history,
        qint64 id, const QString &visits, const QString &plates);
    void setPackageDone();
    bool getRecords();
    bool getHistory(qint64 id);
    Record *newRecord(quint64 id, unsigned int plate, unsigned int visit) const;
    int findRecord(int index, quint64 id, unsigned int plate, unsigned int visit) const;
    Record *findRecord(quint64 id, unsigned int plate, unsigned int visit) const;
    void setProgressDialog(BookmarkProgress *dialog);
    // The study's connection is there: a run that lost it cannot go on.
    bool connectionUp() const;

    bool event(QEvent *e) override;

    QList<Record *> records;
    int fetchIndex = 0;
    bool faxData = false;
    bool rawData = false;
    bool lostData = false;
    bool prmImages = false;
    bool allImages = false;
    VXeventLoop *waitLoop = nullptr;
    QString historyVisits;
    QString historyPlates;
    BookmarkProgress *progress = nullptr;
    bool progressExternal = false;
    int progressMax = 0;
    int packagesDone = 0;
    // The maps of local files; the builder frees the entries of the page
    // and visit maps, which do not own them.
    SortMap localSortMap;
    PageMap localPageMap;
    FileMap localFileMap;
    VisitMap localVisitMap;

signals:
    void RequestProcessed(int status);

protected:
    // A new progress window for a run, or null for none.
    virtual BookmarkProgress *makeProgress() { return nullptr; }
    // Whether a default printer exists, and whether its paper is A4.
    virtual bool defaultPrinterIsA4(bool *a4)
    {
        Q_UNUSED(a4);
        return false;
    }
    bool pageProgress(const PageInfo *page) override;

private:
    // The reply to the request for records[fetchIndex]: its record, images,
    // queries and reasons, filed only where every line fits that page; else
    // nothing is filed and errorText names the page and why.
    void buildRecord(QTextStream &stream);
    void buildHistory(QTextStream &stream);
    bool progressCancelled();
    int pushRecordPages(Record *record);
    QString packageLine(const QString &head) const;
    // Puts the written file in its place when `keep`, else removes it.
    void closeOutput(bool keep);

    std::unique_ptr<OutputFile> outFile;
};
