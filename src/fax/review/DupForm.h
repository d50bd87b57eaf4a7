#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The duplicate-key dialog: a page is moved onto keys that already hold a
// record. In choice mode (no warning) the user picks which record stays
// primary; in warning mode (pages not compatible) the existing record is
// always kept and only whether to remain on the page is asked. The dialog
// only asks; the key dialog acts on the answer.
class DupForm : public QDialog
{
    Q_OBJECT
public:
    explicit DupForm(QWidget *parent = nullptr);

    // An empty warning gives choice mode, any other warning mode.
    void setMesg(const QString &mesg, const QString &warning);
    void setShowRemainOnPage(bool show);
    bool keepExisting() const;
    bool remainOnPage() const;

    // A queued ModalSeam answer ("DupForm"): 0 cancels, 1 accepts the
    // choices as shown, 2 accepts with the other option picked (the current
    // record made primary, or the remain box cleared).
    int exec() override;

    QLabel *iconLbl = nullptr;
    QLabel *mesgLbl = nullptr;
    QLabel *selectLbl = nullptr;
    QGroupBox *selectBox = nullptr;
    QRadioButton *existChk = nullptr;
    QLabel *existLbl = nullptr;
    QRadioButton *currChk = nullptr;
    QLabel *currLbl = nullptr;
    QCheckBox *remainChk = nullptr;
    QFrame *line = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

protected:
    // Grows to the height its wrapped texts need at the dialog's width.
    void showEvent(QShowEvent *event) override;

public slots:
    void slotOk();
    void slotCancel();
};
