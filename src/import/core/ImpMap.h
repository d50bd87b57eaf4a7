#pragma once

#include <QObject>
#include <QString>

// The import field map: which input column feeds each plate field, the
// fixed values of the unmapped fields and the input file's settings, kept
// in a small UTF-8 file of key=value lines so an import can be set up again.
class ImpMap : public QObject
{
    Q_OBJECT
public:
    ImpMap() = default;

    void clear();
    bool save(const QString &path);
    bool read(const QString &path);

    QString mapFile;
    QString errMsg;
    bool isLoaded = false;
    int curPlate = 0;
    int mapStudy = 0;
    int mapPlate = 0;
    QString mapField;
    QString mapValue;
    QString mapSep;
    QString mapHeader;
    QString mapFormat;
    QString createdBy;
    QString createdAt;
};
