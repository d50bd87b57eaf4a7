#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;

// The duplicate-key dialog: a page is moved onto keys that already hold a
// record. With compatible pages the user picks which record stays primary;
// otherwise a warning explains that the page's data goes and only whether
// to remain on the page is asked. OK accepts, Cancel rejects.
class DupForm : public QDialog
{
    Q_OBJECT
public:
    explicit DupForm(QWidget *parent = nullptr);

    void setMesg(const QString &info, const QString &warning);
    bool keepExisting() const;
    bool remainOnPage() const;

    // A queued ModalSeam answer ("DupForm"): 0 cancels, 1 accepts the
    // choices as shown, 2 accepts with the other option picked (the current
    // record made primary, or the remain box cleared).
    int exec() override;

    QLabel *infoLbl = nullptr;
    QLabel *warnLbl = nullptr;
    QCheckBox *remainChk = nullptr;
    QRadioButton *keepBtn = nullptr;
    QRadioButton *replaceBtn = nullptr;

private:
    QWidget *options = nullptr;
};
