#pragma once

#include <QDialog>
#include <QPointer>

class JobForm;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTextEdit;
class QTreeWidgetItem;
class SasJob;
class Study;
class VXeditMenu;
class VXtreeWidget;

namespace Ui {
// The window's widgets, built in code.
class SasForm
{
public:
    QSplitter *sasSplitter = nullptr;
    QLabel *jobLbl = nullptr;
    QFrame *jobFm = nullptr;
    QTextEdit *jobTxt = nullptr;
    QFrame *line = nullptr;
    QPushButton *addBtn = nullptr;
    QPushButton *delBtn = nullptr;
    QPushButton *runBtn = nullptr;
    QPushButton *saveBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    void setupUi(QDialog *form);
};

class SasSave
{
public:
    QGroupBox *saveBox = nullptr;
    QRadioButton *rplCk = nullptr;
    QRadioButton *crtCk = nullptr;
    QLineEdit *jobVal = nullptr;
    QLabel *mesgLbl = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    void setupUi(QDialog *form);
};
} // namespace Ui

// The SAS jobs window of the List tab: the study's VUrev jobs in a list
// beside the selected job's text, with Add, Delete, Run and Save. The job
// store does the server work; the window keeps the current job and whether
// its text has unsaved edits.
class SasForm : public QDialog, public Ui::SasForm
{
    Q_OBJECT
public:
    explicit SasForm(QWidget *parent = nullptr);

    void setStudy(Study *s);
    bool getJobList();
    bool getJob(const QString &name);
    bool isJobChanged() const;
    bool isSaved(bool select);

    VXtreeWidget *jobTree() const { return tree; }
    JobForm *jobForm() const { return creation; }
    SasJob *sasJob() const { return job; }
    QTreeWidgetItem *currentJob() const;

public slots:
    void show();
    void showNormal();
    int exec() override;
    void slotAdd();
    void slotDelete();
    void slotRun();
    void slotSave();
    void slotCancel();
    void slotJobChanged();
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool askSaveChanges();
    void selectItem(QTreeWidgetItem *item);
    void showMessage(const QString &text, int extraWidth, int extraHeight);

    QPointer<Study> study;
    SasJob *job = nullptr;
    JobForm *creation = nullptr;
    VXtreeWidget *tree = nullptr;
    VXeditMenu *editMenu = nullptr;
    bool jobChanged = false;
};

// Asks whether a changed job replaces the existing one or is saved under
// a new name.
class SasSave : public QDialog, public Ui::SasSave
{
    Q_OBJECT
public:
    SasSave(SasJob *job, QWidget *parent);
    bool isReplace() const;
    QString getJobName() const;
    // Test hook: the next exec() answers at once; with a name it is saved
    // as a new job of that name (through the name check).
    static void setNextAnswer(int answer, const QString &newName = QString());

public slots:
    int exec() override;
    void slotEnableOk();
    void slotOk();
    void slotCancel();

private:
    SasJob *sasJob;
};
