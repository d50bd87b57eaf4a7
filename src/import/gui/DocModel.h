#pragma once

#include "import/gui/DocData.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class Study;

// The page key table as a table of three columns (patient, plate, visit),
// one row per page, with each page's key status as the row heading's icon
// and tool tip. After every edit the page's status is worked out anew
// against the study's sites, visit map and the user's permissions, and the
// change is announced with KeyChanged.
class DocModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DocModel(QObject *parent = nullptr);

    void setStudy(Study *s);
    void setDataSource(DocData *data);
    DocData *dataSource() const { return source; }
    void setImportMode(int mode);
    int getImportMode() const { return importMode; }
    void clear();

    QStringList &getPlates() { return plates; }
    int getPlateIndex(int plate) const;
    QString getPlateLabel(int plate) const;

    bool isValidPatient(qint64 id) const;
    bool isValidVisit(int visit, int plate) const;
    bool isValidKey(qint64 id, int visit, int plate) const;
    int updateKeyStatus(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The 16 x 16 pictures of the row heading by key status; null for 1 and 2.
    static QPixmap statusIcon(int status);
    static QString statusToolTip(int status);

signals:
    void KeyChanged(int row, qint64 patient, DocKey_Status oldStatus);

private:
    QPointer<Study> study;
    QPointer<DocData> source;
    QStringList plates;
    int importMode = 1;
};
