/*
 * Gives a dialog direct access to its controls through public pointers, and two calls that fill
 * and label them. The dialog passes itself to setupUi, which creates the objects and assigns the
 * pointers, then calls retranslateUi for the texts. The objects live in the dialog's tree, so the
 * pointers are valid from setupUi until the dialog is destroyed.
 */
#pragma once

// The form of the query and reason search window, written by hand in the
// shape uic gives a Designer form: one pointer per object, setupUi builds
// the tree and retranslateUi sets the texts under the context "FindMeta".

#include "qc/gui/QcProbView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

// There is no constructor that clears the pointers and no destructor that frees anything. Each
// member is spelled exactly like the object name it receives in setupUi, so rename both together.
class Ui_FindMeta
{
public:
    QGridLayout *gridLayout_2;
    QHBoxLayout *horizontalLayout;
    QFrame *critFm;
    QVBoxLayout *verticalLayout_3;
    QGroupBox *selBox;
    QGridLayout *gridLayout;
    QLabel *staLbl;
    QFrame *staFm;
    QHBoxLayout *hboxLayout;
    QCheckBox *aprvCk;
    QCheckBox *rjctCk;
    QCheckBox *pendCk;
    QLabel *sidLbl;
    QHBoxLayout *hboxLayout1;
    QLineEdit *sidVal;
    QToolButton *siteBtn;
    QLabel *pidLbl;
    QHBoxLayout *hboxLayout2;
    QLineEdit *pidVal;
    // Sits between the patient editor and its button; empty after each retranslateUi.
    QLabel *criteriaLbl;
    QToolButton *pidBtn;
    // Labels the expression row, the last row of the grid despite its position here.
    QLabel *label_3a;
    QHBoxLayout *hboxLayout3;
    QLineEdit *expVal;
    QToolButton *expBtn;
    // Labels the assessment row; label_4 is the page row and label_5 the level row.
    QLabel *label_3;
    QHBoxLayout *hboxLayout4;
    QLineEdit *vstVal;
    QToolButton *visitBtn;
    QLabel *label_4;
    QHBoxLayout *hboxLayout5;
    QLineEdit *pltVal;
    QToolButton *plateBtn;
    QLabel *fldLbl;
    QHBoxLayout *hboxLayout6;
    QLineEdit *fldVal;
    QToolButton *fldBtn;
    QLabel *label_5;
    QHBoxLayout *hboxLayout7;
    QLineEdit *lvlVal;
    QToolButton *lvlBtn;
    QLabel *crtLbl;
    QHBoxLayout *hboxLayout8;
    QLineEdit *crtVal;
    QFrame *crtByFm;
    QHBoxLayout *hboxLayout9;
    // The "By" of the creation row; label_6 and label_2 do the same for modification and
    // resolution.
    QLabel *label_8;
    QLineEdit *crtBy;
    QSpacerItem *spacerItem;
    QLabel *mdfLbl;
    QHBoxLayout *hboxLayout10;
    QLineEdit *mdfVal;
    QFrame *mdfByFm;
    QHBoxLayout *hboxLayout11;
    QLabel *label_6;
    QLineEdit *mdfBy;
    QSpacerItem *spacerItem1;
    QLabel *resLbl;
    QHBoxLayout *hboxLayout12;
    QLineEdit *resVal;
    QFrame *resByFm;
    QHBoxLayout *hboxLayout13;
    QLabel *label_2;
    QLineEdit *resBy;
    QSpacerItem *spacerItem2;
    QLabel *rcodeLbl;
    QFrame *rcodeFm;
    QHBoxLayout *hboxLayout14;
    QLineEdit *rcodeVal;
    QSpacerItem *spacerItem3;
    QLabel *rtextLbl;
    QFrame *rtextFm;
    QHBoxLayout *hboxLayout15;
    QLineEdit *rtextVal;
    QSpacerItem *spacerItem4;
    QGroupBox *progBox;
    QGridLayout *gridLayout_22;
    QLineEdit *progVal;
    QGroupBox *mqcBox;
    QGridLayout *gridLayout_23;
    QCheckBox *mqcCk;
    QFrame *miscFm;
    QVBoxLayout *verticalLayout_4;
    QGroupBox *groupBox_3;
    QVBoxLayout *vboxLayout;
    // A radio button despite the ending of its name; it excludes downChk, which is checked at the
    // start.
    QRadioButton *upChk;
    QRadioButton *downChk;
    QFrame *filterFm;
    QVBoxLayout *vboxLayout1;
    QCheckBox *caseChk;
    QCheckBox *filterCk;
    QFrame *frame;
    QHBoxLayout *hboxLayout16;
    QPushButton *newTaskBtn;
    QPushButton *addTaskBtn;
    QLabel *mesgLbl;
    QFrame *frame_3;
    QVBoxLayout *verticalLayout_2;
    QGroupBox *useBox;
    QGridLayout *gridLayout1;
    QCheckBox *uexCk;
    // Members ending in N show the count for the check box of the same stem.
    QLabel *uexN;
    QCheckBox *uinCk;
    QLabel *uinN;
    QGroupBox *typeBox;
    QGridLayout *gridLayout2;
    QLabel *trfN;
    QCheckBox *trfCk;
    QLabel *tqaN;
    QCheckBox *tqaCk;
    QGroupBox *statusBox;
    QGridLayout *gridLayout3;
    QCheckBox *snewCk;
    QLabel *snewN;
    QCheckBox *snsCk;
    QLabel *snsN;
    QCheckBox *sseCk;
    QLabel *sseN;
    QCheckBox *snaCk;
    QLabel *snaN;
    QCheckBox *snrCk;
    QLabel *snrN;
    QCheckBox *scoCk;
    QLabel *scoN;
    QCheckBox *speCk;
    QLabel *speN;
    QGroupBox *probBox;
    QVBoxLayout *vboxLayout2;
    QcProbView *probView;
    QHBoxLayout *hboxLayout17;
    QToolButton *selBtn;
    QToolButton *deselBtn;
    QFrame *btnFm;
    QVBoxLayout *verticalLayout;
    QFrame *line;
    QHBoxLayout *hboxLayout18;
    QPushButton *findBtn;
    QPushButton *saveBtn;
    QPushButton *printBtn;
    QSpacerItem *spacerItem5;
    QPushButton *updateBtn;
    QPushButton *resetBtn;
    QPushButton *cancelBtn;

    // Expects a non-null dialog that has no layout yet, since it installs its own.
    void setupUi(QDialog *FindMeta);
    void retranslateUi(QDialog *FindMeta);
};

namespace Ui {
// Adds nothing; the namespace lets the dialog's own class be called FindMeta too without a clash.
class FindMeta : public Ui_FindMeta
{
};
} // namespace Ui
