#pragma once

#include <QTableView>

class ListData;
class QC_record;
class RSN_record;
class Record;

// The record table of a plate listing: one row per record of its list.
// Until the listing is built it answers from the list it is given; rows the
// listing's filter hides are QTableView's hidden rows.
class VXtableView : public QTableView
{
    Q_OBJECT
public:
    explicit VXtableView(QWidget *parent = nullptr);

    void setDataSource(ListData *list);
    ListData *dataSource() const { return list; }
    int rowCount() const;
    Record *getRecord(int row) const;
    // The query (511 listing) or reason (510 listing) of a row, or null.
    QC_record *getQcRecord(int row) const;
    RSN_record *getRsnRecord(int row) const;

private:
    ListData *list = nullptr;
};
