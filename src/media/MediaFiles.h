#pragma once

#include <QString>
#include <QTemporaryDir>

// The private folder of one media object: downloaded documents, frames and
// pages lie there, where no other program or object writes, and it goes
// away with its object.
class MediaTempDir
{
public:
    MediaTempDir();
    // The folder with "/" appended; empty when it could not be made, so
    // that every write into it fails and says so.
    QString path() const;

private:
    QTemporaryDir dir;
};

// A temporary file stamp: prefix followed by the time of day "%02d%02d%02d%03d"
// (hour, minute, second, millisecond). Two stamps asked for within the same
// millisecond differ: the later ones carry "_" and a count.
QString mediaStamp(const QString &prefix);
