#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class FaxTree;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class Study;

enum FaxSelectMode { FAX_SELECT_AUTO = 0, FAX_SELECT_MANUAL = 1, FAX_SELECT_TASK = 2 };

// The fax selection dialog as far as the fax page list needs it until the
// Faxes tab brings the full one: the plates and visits of the pages to
// retrieve, how many, in which age order and by fax or by page, the level
// and edit-check option, and the OK step that asks the list for the set.
// The manual mode retrieves like the automatic one. Settings travel as
// "a|repeat|quantity|newest|by|plates" (the visits beside them).
class FaxSelect : public QDialog
{
    Q_OBJECT
public:
    FaxSelect(QWidget *parent, FaxSelectMode mode);

    void setStudy(Study *s) { study = s; }
    void setFaxTree(FaxTree *tree) { faxTree = tree; }
    void setStartRaster(const QString &first, const QString &last, bool forward);
    void setNewRecordCount(int total, int inUse);
    QString getSettings() const;
    void setSettings(const QString &settings, const QString &visits);
    bool isEcEnabled() const;
    int signOffLevel() const;
    void setSignLevel(int level);
    void setDoEc(bool on);
    bool isRepeat() const;
    bool isAgeByNewest() const;
    void setSearchFromTop(bool on) { searchFromTop = on; }
    // A queued ModalSeam answer ("FaxSelect") of 1 runs the OK step.
    int exec() override;

    QLineEdit *platesEdit = nullptr;
    QLineEdit *visitsEdit = nullptr;
    QSpinBox *quantityBox = nullptr;
    QComboBox *ageBox = nullptr;
    QComboBox *byBox = nullptr;
    QSpinBox *levelBox = nullptr;
    QCheckBox *ecCheck = nullptr;
    QCheckBox *repeatCheck = nullptr;
    QLabel *countLbl = nullptr;

public slots:
    void slotOkBtn();

private:
    QPointer<Study> study;
    FaxTree *faxTree = nullptr;
    FaxSelectMode mode;
    QString firstName;
    QString lastName;
    bool forward = true;
    bool searchFromTop = true;
};
