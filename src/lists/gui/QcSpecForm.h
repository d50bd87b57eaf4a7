#pragma once

#include "ui_QcSpecForm.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class VXeditMenu;

// The query detail of a query selection: usage, type, status, problem
// codes, last report dates and the query, note and reply texts.
class QcSpecForm : public QDialog, public Ui::QcSpecForm
{
    Q_OBJECT
public:
    explicit QcSpecForm(QWidget *parent = nullptr);

    void setEditMenu(VXeditMenu *menu);
    void setProbList(const QList<int> &codes, const QStringList &labels);
    void setCriteria(const QString &usage, const QString &type, const QString &status, const QString &problem,
        const QString &lastReport, const QString &query, const QString &note, const QString &reply);

    QString getQcUsage() const;
    QString getQcType() const;
    QString getQcStatus() const;
    QString getQcProb() const;
    QString getQcReport() const;
    QString getQcQuery() const;
    QString getQcNote() const;
    QString getQcReply() const;
    bool isSpecified() const;

    // The problem of the entries, empty when they are valid.
    QString verify() const;

public slots:
    void slotDone();
    void slotClear();
    void slotProbLookup();

signals:
    void QcDetailChanged(bool clearOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QCheckBox *> statusBoxes() const;

    VXeditMenu *editMenu = nullptr;
    QList<int> probCodes;
    QStringList probLabels;
};
