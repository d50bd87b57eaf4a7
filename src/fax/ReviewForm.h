#pragma once

#include "entry/EdcWork.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class MediaManager;
class Record;
class Study;

// The review window of a page's images. Until the image review is built it
// keeps what it is given (study, record, mode and level, the image actions
// allowed and the image asked for) and shows nothing.
class ReviewForm : public QDialog
{
    Q_OBJECT
public:
    ReviewForm(MediaManager *manager, QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setImageAction(bool mayModify, bool mayDelete)
    {
        modifyAllowed = mayModify;
        deleteAllowed = mayDelete;
    }
    void setRecord(Record *r, EDC_Work mode, int level)
    {
        record = r;
        workMode = mode;
        signLevel = level;
    }
    void setReview(const QString &image) { reviewImage = image; }

    QPointer<Study> study;
    Record *record = nullptr;
    EDC_Work workMode = EDC_WORK_VIEW;
    int signLevel = 0;
    bool modifyAllowed = false;
    bool deleteAllowed = false;
    QString reviewImage;

signals:
    void ImageReviewed(bool changed);

private:
    QPointer<MediaManager> manager;
};
