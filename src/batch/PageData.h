#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class EdcUserPerm;
class Field;
class FieldData;
class Plate;
class Study;

// A page without a screen: the value logic of each field of one plate, in
// the plate's field order, through which a batch run's edit checks read and
// change a record's values.
class PageData : public QObject
{
    Q_OBJECT
public:
    explicit PageData(int plate);
    ~PageData() override;

    // Builds the field data from the study's plate; does nothing for a
    // missing plate or one of another number.
    void init(Study *study, Plate *plate);

    int getPlateNumber() const;
    Study *getStudy() const { return study; }
    Plate *getPlate() const { return plate; }
    EdcUserPerm *getUserPerm() const { return userPerm; }
    const QList<FieldData *> &getFieldDataList() const { return fieldData; }

    FieldData *getFieldData(int index) const;
    FieldData *getFieldData(const Field *field) const;
    int getFieldIndex(const FieldData *data) const;
    // The field data whose field sits at this record index.
    FieldData *getFieldDataByNumber(int number) const;

private:
    int plateNumber;
    QPointer<Study> study;
    QPointer<Plate> plate;
    QList<FieldData *> fieldData;
    EdcUserPerm *userPerm = nullptr;
};

// One page data per plate for the life of a run's record processing: the
// first record of a plate builds it, later ones reuse it.
class PageDataMap : public QObject, public QHash<int, PageData *>
{
    Q_OBJECT
public:
    explicit PageDataMap(Study *study, QObject *parent = nullptr);
    ~PageDataMap() override;

    // Made on first request; a plate the study lacks gets an empty page data.
    PageData *getPageData(int plate);
    void initData(PageData *pageData);
    void clear();

private:
    QPointer<Study> study;
};
