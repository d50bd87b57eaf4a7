#pragma once

#include "RangeText.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

// One study of the data folder (studies/<number>/): its setup, its
// configuration tables, lookup tables, images and each user's permission
// XML. Only fixed table names and checked file names are ever opened.
class StudyFolder
{
public:
    bool open(const QString &dir, unsigned number);

    unsigned number() const { return studyNumber; }
    QString name() const { return studyName; }
    QString path() const { return dir; }
    bool hasSetup() const;

    // The bytes of a configuration table ("setup", "centers", "pagemap" ...);
    // false for an unknown table name or a table the study lacks.
    bool table(const QString &info, QByteArray &out) const;
    static bool isKnownTable(const QString &info);

    // The user's permission XML; empty when the user has no role here.
    QByteArray permissionXml(const QString &login) const;
    // The file it is read from; empty for a login that names no file.
    QString permissionPath(const QString &login) const;
    bool lookupTable(const QString &name, QByteArray &out) const;
    // Its file; empty for a name that names none.
    QString lookupTableFile(const QString &name) const;
    // Page images by their image id: backgrounds ("$plt001_...") and
    // raster names ("2612/0001001"); the format goes to format.
    bool image(const QString &imageId, bool highRes, QByteArray &out, QString &format) const;
    // The file such an image is stored in, for a reply that sends it as
    // stored.
    bool imageFile(const QString &imageId, bool highRes, QString &path, QString &format) const;
    // Whether a raster image of the id is stored, in any format.
    bool hasImage(const QString &imageId) const;
    // The formats a page image or an attached document is stored in, as
    // file suffixes: page images first, then the documents.
    static const QStringList &imageFormats();
    // The format a file of that name (no suffix) is stored in within the
    // images folder given (a path ending in "/"), empty when there is none.
    static QString storedFormat(const QString &imagesDir, const QString &file);
    // The format a page image is stored in ("png", "ras", ...), empty when
    // the study holds no such image.
    QString imageType(const QString &imageId) const;

    // The site whose ranges hold the patient, else the error-monitor site,
    // else 0.
    unsigned siteOf(quint64 pid) const;
    QList<unsigned> sites() const;
    // Every pid siteOf may place at a site that wanted takes, as sorted
    // spans apart from one another (more pids where sites' ranges overlap):
    // a read of those spans alone finds every patient of the sites.
    QList<QPair<quint64, quint64>> pidsOfSites(const std::function<bool(unsigned)> &wanted) const;

    bool hasPlate(unsigned plate) const { return fieldCounts.contains(plate); }
    QList<unsigned> plates() const { return fieldCounts.keys(); }
    // The number of "|" fields of a record line of the plate.
    int fieldCount(unsigned plate) const { return fieldCounts.value(plate, -1); }
    // The most fields a record line of any plate of the study holds.
    int mostFields() const
    {
        int most = 0;
        for (int n : fieldCounts)
            most = qMax(most, n);
        return most;
    }
    // The plate's visit is coded in its barcode ("sequenceCoded" "Barcode").
    bool visitInBarcode(unsigned plate) const { return barcodePlates.contains(plate); }
    // The positions in the plate's record line (0 is the status) of its
    // masked and hidden fields, whose values only users with the right to
    // blinded fields may see.
    QList<int> blindedFields(unsigned plate) const { return blinded.value(plate); }
    // The positions of a record line of the plate, lineFields long, that
    // only users with the right to blinded fields may read: its masked and
    // hidden fields; on a plate the setup does not define (renumbered or
    // removed), whose fields are unknown, every value after the keys (the
    // line's closing screen status and stamps apart).
    QList<int> blindedFields(unsigned plate, int lineFields) const;
    // The position in the plate's record line of the field placed there
    // with this setup id; -1 when the plate places no such field.
    int fieldPosition(unsigned plate, int fieldId) const { return positions.value(plate).value(fieldId, -1); }
    // The position of the plate's field of this name (as the setup names
    // it, in any letter case); -1 when the plate places none.
    int fieldNamed(unsigned plate, const QString &name) const
    {
        return namedPositions.value(plate).value(name.toUpper(), -1);
    }
    // The position of the plate's field of this alias (with the plate and
    // field number put in, in any letter case), the name the client's checks
    // and its batch log give a field; -1 when the plate places none, -2 when
    // it places two.
    int fieldAliased(unsigned plate, const QString &alias) const
    {
        return aliasPositions.value(plate).value(alias.toUpper(), -1);
    }
    // The position of the plate's field a column of a program's output
    // names: by the field's name, its alias, or its label as the setup gives
    // it (its description or prompt, "Weight (kg)"), in any letter case and
    // spacing; -1 when the plate places none, -2 when it names two.
    int fieldOfColumn(unsigned plate, const QString &column) const;
    // Whether the column's name mentions one of the plate's masked or hidden
    // fields among its words (by name, alias or label: "Mean weight (kg)"):
    // what it holds is taken for that field's.
    bool columnMentionsBlinded(unsigned plate, const QString &column) const;
    // Whether the text is one the setup itself gives, never a value of a
    // page: a visit's label in the visit map ("Screening", "Week 3" of a
    // "Week %S" range), a plate's label, a site's name, a missing-value
    // code's label ("Not done"); letter case and spacing aside.
    bool isSetupText(const QString &text) const;
    // The boxes of the plate's masked and hidden fields on its page, in the
    // page's own coordinates.
    QList<QRect> blindedBoxes(unsigned plate) const { return blindedRects.value(plate); }
    // Whether a page of the plate shows values that only users with the
    // right to blinded fields see: a plate with masked or hidden fields, or
    // one the setup does not define (a page whose plate was not read, 0 or
    // out of range, a plate renumbered or removed), whose fields are
    // unknown.
    bool showsBlindedValues(unsigned plate) const { return !hasPlate(plate) || !blinded.value(plate).isEmpty(); }
    // Whether the field at the position of a line of the plate (its record
    // line, the line of a new page) is one that only users with the right to
    // blinded fields may read: masked or hidden, or any value after the keys
    // on a plate the setup does not define.
    bool isBlindedField(unsigned plate, int position) const
    {
        return hasPlate(plate) ? blinded.value(plate).contains(position) : position >= 7;
    }
    // The position in the plate's record line of the field an output names,
    // by its name (as fieldNamed) or by its position plus one within the
    // line; -1 when the plate places no such field or the setup does not
    // define the plate.
    int placedField(unsigned plate, const QString &field) const;
    // Whether the values an output gives of the plate's field at the
    // position (-1 for a field the plate does not place) go only to users
    // with the right to blinded fields: a masked or hidden field; on a plate
    // with such fields, one it does not place; any field of a plate the
    // setup does not define, whose fields nobody knows.
    bool hidesValuesOf(unsigned plate, int position) const
    {
        if (!hasPlate(plate))
            return true;
        return position < 0 ? !blinded.value(plate).isEmpty() : blinded.value(plate).contains(position);
    }
    // Whether the boxes cannot say where the plate's blinded values stand on
    // its page: a plate the setup does not define, or a masked or hidden
    // field placed without a box (or with an empty one). Such a page is
    // covered whole.
    bool blindedBoxesUnknown(unsigned plate) const { return !hasPlate(plate) || boxlessPlates.contains(plate); }
    // The size of the plate's page, the frame of its boxes: its background's;
    // invalid when the study has no background of the plate.
    QSize pageSize(unsigned plate) const;

    static bool isSafeName(const QString &name);

private:
    void readSetup();
    void readCenters();
    void readLabelTables();

    struct Site
    {
        unsigned number = 0;
        bool errorMonitor = false;
        QList<QPair<quint64, quint64>> ranges;
    };

    QString dir;
    unsigned studyNumber = 0;
    QString studyName;
    QList<Site> siteList;
    QHash<unsigned, int> fieldCounts;
    QSet<unsigned> barcodePlates;
    QHash<unsigned, QList<int>> blinded;
    QHash<unsigned, QHash<int, int>> positions;
    QHash<unsigned, QHash<QString, int>> namedPositions;
    QHash<unsigned, QHash<QString, int>> aliasPositions;
    // The fields' labels (description and prompt, simplified, upper case).
    QHash<unsigned, QHash<QString, int>> labelPositions;
    // The names, aliases and labels of the plate's masked and hidden fields,
    // simplified and in lower case.
    QHash<unsigned, QStringList> blindedWords;
    QHash<unsigned, QList<QRect>> blindedRects;
    QSet<unsigned> boxlessPlates;
    // The texts the setup gives (plates' and visits' labels, sites' names,
    // missing-value labels), simplified and case folded; and the visit
    // labels that put the visit's number in ("Week %S"), by the text around
    // it and the visits they label.
    QSet<QString> setupTexts;
    struct NumberedLabel
    {
        QString before, after;
        QList<QPair<quint64, quint64>> visits;
    };
    QList<NumberedLabel> numberedLabels;
};
