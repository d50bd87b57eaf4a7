#pragma once

#include <QObject>

// The cache of media objects that the fax, data and list views share. Until
// the media viewers exist it holds nothing and only counts its clean-ups.
class MediaManager : public QObject
{
    Q_OBJECT
public:
    explicit MediaManager(QObject *parent = nullptr)
        : QObject(parent)
    { }
    // Drops the cached media and their temporary files.
    void deleteMedia() { ++deletions; }
    int deletions = 0;
};
