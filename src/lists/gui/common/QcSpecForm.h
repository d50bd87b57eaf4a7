#pragma once

#include "ui_QcSpecForm.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class LookForm;
class QCheckBox;
class TaskData;
class VXeditMenu;

// The query detail of a record selection: query usage, type, status,
// problem codes, last report dates and the query, note and reply texts.
// Its owner puts its criteria in before it opens the dialog and takes them
// back through the getters on QcDetailChanged(false).
class QcSpecForm : public QDialog, public Ui::QcSpecForm
{
    Q_OBJECT
public:
    explicit QcSpecForm(QWidget *parent = nullptr);

    void setEditMenu(VXeditMenu *menu);
    void setProbList(const QList<int> &codes, const QStringList &labels);
    void setCriteria(const QString &usage, const QString &type, const QString &status, const QString &prob,
        const QString &report, const QString &query, const QString &note, const QString &reply);
    void setTaskData(TaskData *task);

    QString getQcUsage() const;
    QString getQcType() const;
    QString getQcStatus() const;
    QString getQcProb() const;
    QString getQcReport() const;
    QString getQcQuery() const;
    QString getQcNote() const;
    QString getQcReply() const;
    bool isSpecified() const;

    LookForm *problemLookup() const { return probLookup; }

signals:
    void QcDetailChanged(bool clearOnly);

public slots:
    void slotDone();
    void slotClear();
    void slotCancel();
    void slotCustomContextMenuRequested();
    void slotQcProbLookup();
    void slotQcProbSelected(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QList<QCheckBox *> statusBoxes() const;
    void savePosition();

    LookForm *probLookup = nullptr;
    VXeditMenu *editMenu = nullptr;
    int posX = -1;
    int posY = -1;
};
