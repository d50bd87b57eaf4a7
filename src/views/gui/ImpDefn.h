#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

class EdcTask;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;

class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class Study;

// The widgets of the definition import dialogs, built in code.
class Ui_ImpDefn
{
public:
    QFrame *selFm = nullptr;
    QToolButton *openBtn = nullptr;
    QToolButton *closeBtn = nullptr;
    QFrame *line = nullptr;
    QGroupBox *nameBox = nullptr;
    QListWidget *nameListW = nullptr;
    QPushButton *impBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    QFrame *widFm = nullptr;
    QLabel *fileLbl = nullptr;
    QFrame *line_2 = nullptr;
    QScrollArea *widArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QFrame *line_3 = nullptr;
    QPushButton *verifyBtn = nullptr;
    QLabel *msgLbl = nullptr;
    void setupUi(QDialog *form);
};

// The operations of ImpDefn that each kind of definition fills in.
#define IMPDEFN_KIND_OPERATIONS                                                                                        \
    void clearEditor() override;                                                                                       \
    void showInEditor(const QString &name) override;                                                                   \
    void verifyEditor() override;                                                                                      \
    bool hasStudyList() const override;                                                                                \
    QStringList studyListNames() const override;                                                                       \
    bool studyAdd(const QString &line) override;                                                                       \
    void studyRemove(const QString &name) override;                                                                    \
    bool saveStudyList() override;                                                                                     \
    bool reloadStudyList() override;                                                                                   \
    bool importAdd(const QString &line) override;                                                                      \
    QString importLine(const QString &name) const override;                                                            \
    void importRemove(const QString &name) override;                                                                   \
    void importClear() override;

// The texts and record layout that set one kind of definition apart.
struct ImpDefnKind
{
    const char *title;
    const char *openText;
    const char *openTip;
    const char *boxTitle;
    const char *caption;
    const char *headerPrefix;
    int shortest;
    const char *notValid;
    const char *nothingFound;
    const char *clash;
    const char *confirm;
    const char *imported;
    int createdField;
    int modifiedField;
};

// Imports saved definitions of one kind from a file its export command
// wrote: lists them, verifies each in the kind's definition dialog embedded
// on the right, and adds the ticked ones to the study's list, which is then
// sent to the server whole. The owner holds the list's lock meanwhile.
class ImpDefn : public QDialog, public Ui_ImpDefn
{
    Q_OBJECT
public:
    ImpDefn(QWidget *parent, const ImpDefnKind &kind);

    void addName(const QString &name, bool valid, const QString &tip);
    void setEditor(QWidget *w);
    // Reads the file into the list; the error text shown, empty on success.
    QString readFile(const QString &path);
    QStringList entryNames() const { return importNames; }
    int exec() override;

signals:
    void DoVerify();

public slots:
    virtual void slotOpenFile();
    virtual void slotCloseFile();
    virtual void slotImport();
    virtual void slotCancel();
    virtual void slotEnableImport();
    virtual void slotNameSelected(int row);
    virtual void slotNameChanged(const QString &name);
    virtual void slotNameChanged(int row, const QString &name);
    virtual void slotVerified(bool ok, const QString &message = QString());
    virtual void slotVerified(int row, bool ok, const QString &message = QString());
    virtual void slotVerify();
    virtual void slotVerifyRequired(bool required);
    virtual void slotContextMenuRequested();
    virtual void slotEnableSelectMenu();
    virtual void slotDeselectAll();
    virtual void slotSelectAll();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QString text(const char *source) const;
    void showError(const QString &message, bool wrap);

    Study *currentStudy() const { return study; }

    // What each kind fills in: its editor, its import list and the study's
    // list held by the task set (records passed as their record lines).
    // IMPDEFN_KIND_OPERATIONS declares them in each kind.
    virtual void clearEditor() = 0;
    virtual void showInEditor(const QString &name) = 0;
    virtual void verifyEditor() = 0;
    virtual bool hasStudyList() const = 0;
    virtual QStringList studyListNames() const = 0;
    virtual bool studyAdd(const QString &line) = 0;
    virtual void studyRemove(const QString &name) = 0;
    virtual bool saveStudyList() = 0;
    virtual bool reloadStudyList() = 0;
    virtual bool importAdd(const QString &line) = 0;
    virtual QString importLine(const QString &name) const = 0;
    virtual void importRemove(const QString &name) = 0;
    virtual void importClear() = 0;

    const ImpDefnKind &kind;
    QPointer<Study> study;
    QPointer<EdcTask> task;
    QStringList studyNames;
    QStringList importNames;

private:
    bool hasBox(const QListWidgetItem *item) const;
    void markImported(QListWidgetItem *item);

    QMenu *selectMenu = nullptr;
    QAction *selectAllAct = nullptr;
    QAction *deselectAllAct = nullptr;
};
