#pragma once

#include <QStringList>

class QTextStream;

// The counts the Status view shows for the last status request: data
// records (pending, lost, incomplete, final), queries (pending, unresolved,
// resolved) and reasons (pending, rejected, approved) at each validation
// level 0 to 7. The server counts; the matrix only keeps what the reply said.
class StatusMatrix
{
public:
    StatusMatrix();

    void clear();
    // Keeps the address of the list: its owner must outlive the matrix's use.
    void setLevelLabels(const QStringList &labels);

    int dataCnt() const;
    int qcCnt() const;
    int rsnCnt() const;
    int dataCntLevel(int level) const;
    int qcCntLevel(int level) const;
    int rsnCntLevel(int level) const;
    int dataCntStatus(int status) const;
    int qcCntStatus(int status) const;
    int rsnCntStatus(int status) const;
    int dataCnt(int level, int status) const;
    int qcCnt(int level, int status) const;
    int rsnCnt(int level, int status) const;

    // A level with any count is shown; a level without counts only while the
    // study gives it a label.
    bool isLevelVisible(int level) const;

    // Reads the "vessaro/status" body: up to eight lines of ten counts, the
    // n-th accepted line for level n; comments, blank and short lines skipped.
    void load(QTextStream &stream);

    qint32 dataCounts[8][4];
    qint32 qcCounts[8][3];
    qint32 rsnCounts[8][3];
    const QStringList *levelLabels = nullptr;
};
