#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class DisplayForm;
class DocData;
class DocImage;
class DocTable;
class EdcTask;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QToolButton;
class Study;

// The widgets of the Import Patient CRFs dialog.
class Ui_DocForm
{
public:
    void setupUi(QDialog *form);
    void retranslateUi(QDialog *form);

    QLabel *label_2 = nullptr;
    QComboBox *taskBox = nullptr;
    QLabel *taskLbl = nullptr;
    QLabel *pdfLbl = nullptr;
    QSplitter *splitter = nullptr;
    QFrame *keyFm = nullptr;
    QFrame *imgFm = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *selAllBtn = nullptr;
    QPushButton *deselAllBtn = nullptr;
    QToolButton *zoomOBtn = nullptr;
    QToolButton *zoomABtn = nullptr;
    QToolButton *zoomIBtn = nullptr;
    QToolButton *rotateCCW = nullptr;
    QToolButton *rotateCW = nullptr;
    QPushButton *importBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
};

// The Import Patient CRFs dialog: it asks for a PDF file, has its pages
// rendered and read into a page key table, shows them in the page grid
// beside the page image, and imports the selected pages after the user has
// entered the password again. The record tree makes it once.
class DocForm : public QDialog, public Ui_DocForm
{
    Q_OBJECT
public:
    DocForm(QWidget *parent, Qt::WindowFlags flags);
    ~DocForm() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    void setDefaultKeys(qint64 patient, int visit, int plate, bool locked);
    bool readPDF();
    bool reloadCurrentPage(bool &primary);
    void showLog();

    DocTable *grid() const { return docTable; }
    DocImage *viewer() const { return docImage; }
    DocData *table() const { return docData; }
    double currentScale() const { return scale; }

    qint64 defaultPatient = -1;
    int defaultVisit = -1;
    int defaultPlate = -1;
    bool defaultLocked = false;

public slots:
    void slotCancel();
    void reject() override;
    void slotImport();
    void slotSelectAll();
    void slotDeselectAll();
    void slotRotateLeft();
    void slotRotateRight();
    void slotZoomOut();
    void slotZoomIn();
    void slotZoomActual();
    void slotImportModeChanged();
    void slotSelectedChanged(int n);
    void slotEnableImport();

signals:
    void RunLongJob(bool on);
    void TaskCreated(bool created);
    void DocImported(const QStringList &keys);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void updateZoomButtons();

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QListWidget *modeList = nullptr;
    DisplayForm *logWindow = nullptr;
    // The last import's log is in the log window and not shown yet.
    bool logPending = false;
    DocData *docData = nullptr;
    DocTable *docTable = nullptr;
    DocImage *docImage = nullptr;
    int numSelected = 0;
    int studyNumber = -1;
    double actualScale = 1.0;
    double scale = 0.5;
    QString pdfFile;
};
