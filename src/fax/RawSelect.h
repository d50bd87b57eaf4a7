#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class Study;
class VXeditMenu;

// Raw data entry: pages keyed without a received image. The user gives the
// sign-off level, whether edit checks run, and patient ids, assessments and
// plates (or, without patient ids, a number of new cases); OK expands them
// into one raw entry line per page, in the shape of a new-page line with
// "raw data" as its page name, and closes once the user confirms the count.
class RawSelect : public QDialog
{
    Q_OBJECT
public:
    // The most lines one selection makes, and the patient count that is
    // refused.
    enum { MaxLines = 10000, MaxPatients = 1000 };

    explicit RawSelect(QWidget *parent = nullptr);

    void setStudy(Study *s);
    // "r|patients|visits|plates|cases".
    QString getSettings() const;
    void setSettings(const QString &settings);
    int signOffLevel() const;
    bool isEcEnabled() const;
    int getCases() const;
    // The texts with white space simplified; "*" reads as empty.
    QString getPatients() const;
    QString getVisits() const;
    QString getPlates() const;

    // The raw entry lines of the last OK that found pages.
    QStringList rawList;

    QComboBox *levelBox = nullptr;
    QCheckBox *ecCk = nullptr;
    QLineEdit *pidVal = nullptr;
    QLineEdit *vstVal = nullptr;
    QLineEdit *pltVal = nullptr;
    QToolButton *visitBtn = nullptr;
    QToolButton *plateBtn = nullptr;
    QSpinBox *caseVal = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

public slots:
    void slotOkBtn();
    void slotCancelBtn();
    void slotCustomContextMenuRequested();

protected slots:
    void slotPlateChanged();
    void slotPlateLookup();
    void slotPlateValueSelected(const QString &value);
    void slotVisitChanged();
    void slotVisitLookup();
    void slotVisitValueSelected(const QString &value);
    void slotPatientChanged();
    void slotEnableOk();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Expands the texts into rawList; false with the message and the field
    // to focus when a list is wrong.
    bool buildLines(QString &message, QWidget *&focus);
    void fail(const QString &message, QWidget *focus);

    QPointer<Study> study;
    VXeditMenu *editMenu = nullptr;
};
