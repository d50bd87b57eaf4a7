/*
 * Builds the static part of the export dialog: widgets, layouts, tab order and texts. setupUi
 * creates everything and ends by calling retranslateUi, which sets the visible texts. The dialog
 * inherits the class and reaches the widgets as its own members, so their names are an interface
 * that its code depends on. Beyond the defaults set here, behaviour such as enabling buttons or
 * checking input belongs to the dialog.
 */
#pragma once

// The Designer form of the ODM export dialog, written out: every widget but
// the study events table (which the dialog puts into pvFm) and the two
// items of spBox (which the dialog adds).

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

// The pointers have no value until setupUi has run. The class deletes nothing, since the Qt parent
// given to each widget, or the layout that takes in a nested layout or spacer, owns it.
class Ui_OdmForm
{
public:
    // The outer grid has a single column. From the top its rows are the entry fields, line_2,
    // metaBox, dataBox, msgLbl, closeCk, line and the row of buttons.
    QGridLayout *gridLayout_2;
    // Errors found by verifyOutputFile and verifyPatients appear here; the dialog colours the text
    // red.
    QLabel *msgLbl;
    QHBoxLayout *horizontalLayout;
    QPushButton *exportBtn;
    QSpacerItem *horizontalSpacer;
    QPushButton *clearBtn;
    QPushButton *cancelBtn;
    // Three columns hold caption, field and small button; the rows are study, description, output
    // file, stylesheet and system fields.
    QGridLayout *gridLayout;
    QToolButton *fileBtn;
    QLineEdit *fileVal;
    QLabel *label_1;
    QLabel *studyLbl;
    QSpacerItem *horizontalSpacer_2;
    QLabel *descLbl;
    QLineEdit *descVal;
    QSpacerItem *horizontalSpacer_3;
    QLabel *label_2;
    QLabel *styleLbl;
    QLineEdit *styleVal;
    QToolButton *styleBtn;
    QCheckBox *sysCk;
    QLabel *label;
    QLabel *label_4;
    QCheckBox *closeCk;
    QGroupBox *dataBox;
    QHBoxLayout *horizontalLayout_3;
    QComboBox *spBox;
    QLineEdit *spVal;
    QToolButton *siteBtn;
    QFrame *line;
    QGroupBox *metaBox;
    QVBoxLayout *verticalLayout;
    // Left without a layout here, because the dialog installs its own for the table and a widget
    // can have only one.
    QFrame *pvFm;
    QHBoxLayout *horizontalLayout_2;
    QPushButton *selBtn;
    QPushButton *deselBtn;
    // More than a display: the dialog converts this text back to a number to decide whether an
    // export is possible, so it must stay a plain number. Any other text would count as 0.
    QLabel *selCnt;
    QLabel *selCntLbl;
    QPushButton *resetBtn;
    QFrame *line_2;

    // To be called once per dialog, before any member is used. The parameter becomes the parent of
    // the top-level widgets.
    void setupUi(QDialog *OdmForm)
    {
        // A name that the caller has already set is kept.
        if (OdmForm->objectName().isEmpty())
            OdmForm->setObjectName("OdmForm");
        OdmForm->resize(541, 592);
        const auto rightCentred = Qt::AlignRight | Qt::AlignVCenter;
        // Equal minimum and maximum sizes pin the button at 22 by 22, in line with the 22 pixel
        // minimum height of the fields beside it.
        const auto fixedTool = [](QToolButton *b) {
            b->setMinimumSize(QSize(22, 22));
            b->setMaximumSize(QSize(22, 22));
        };
        // Minimum makes the width of the caption's text its lower limit, so the layout cannot
        // squeeze the caption below it.
        const auto minimumPreferred = [](QLabel *l) {
            QSizePolicy p(QSizePolicy::Minimum, QSizePolicy::Preferred);
            l->setSizePolicy(p);
        };

        gridLayout_2 = new QGridLayout(OdmForm);
        gridLayout_2->setObjectName("gridLayout_2");
        gridLayout_2->setHorizontalSpacing(8);
        gridLayout_2->setVerticalSpacing(7);
        gridLayout_2->setContentsMargins(8, 8, 8, 6);
        msgLbl = new QLabel(OdmForm);
        msgLbl->setObjectName("msgLbl");
        msgLbl->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        // The height is reserved while the label is empty, which keeps the rows from shifting when
        // a message appears.
        msgLbl->setMinimumSize(QSize(0, 22));
        // The row argument decides the position, so the order in which widgets are created here
        // does not show on screen.
        gridLayout_2->addWidget(msgLbl, 4, 0, 1, 1);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(6);
        horizontalLayout->setObjectName("horizontalLayout");
        exportBtn = new QPushButton(OdmForm);
        exportBtn->setObjectName("exportBtn");
        exportBtn->setMinimumSize(QSize(80, 0));
        exportBtn->setFocusPolicy(Qt::StrongFocus);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field could then press one. It is turned off for all six push buttons, so Enter does not
        // start an export or clear the form.
        exportBtn->setAutoDefault(false);
        horizontalLayout->addWidget(exportBtn);
        // The expanding spacer takes the free width, leaving the export button at the left and the
        // other two at the right.
        horizontalSpacer = new QSpacerItem(40, 16, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        clearBtn = new QPushButton(OdmForm);
        clearBtn->setObjectName("clearBtn");
        clearBtn->setMinimumSize(QSize(80, 0));
        clearBtn->setFocusPolicy(Qt::StrongFocus);
        clearBtn->setAutoDefault(false);
        horizontalLayout->addWidget(clearBtn);
        cancelBtn = new QPushButton(OdmForm);
        cancelBtn->setObjectName("cancelBtn");
        cancelBtn->setMinimumSize(QSize(80, 0));
        cancelBtn->setFocusPolicy(Qt::StrongFocus);
        cancelBtn->setAutoDefault(false);
        horizontalLayout->addWidget(cancelBtn);
        // A nested layout is created without a parent and passes to the outer grid here.
        gridLayout_2->addLayout(horizontalLayout, 7, 0, 1, 1);

        gridLayout = new QGridLayout();
        gridLayout->setSpacing(4);
        gridLayout->setObjectName("gridLayout");
        fileBtn = new QToolButton(OdmForm);
        fileBtn->setObjectName("fileBtn");
        fixedTool(fileBtn);
        gridLayout->addWidget(fileBtn, 2, 2, 1, 1);
        fileVal = new QLineEdit(OdmForm);
        fileVal->setObjectName("fileVal");
        fileVal->setMinimumSize(QSize(0, 22));
        fileVal->setMaxLength(400);
        gridLayout->addWidget(fileVal, 2, 1, 1, 1);
        label_1 = new QLabel(OdmForm);
        label_1->setObjectName("label_1");
        minimumPreferred(label_1);
        label_1->setAlignment(rightCentred);
        gridLayout->addWidget(label_1, 0, 0, 1, 1);
        // A framed label that looks like a field but cannot be edited. The dialog fills it with
        // the study's number and name, and getStudy returns that text.
        studyLbl = new QLabel(OdmForm);
        studyLbl->setObjectName("studyLbl");
        studyLbl->setMinimumSize(QSize(0, 22));
        studyLbl->setFrameShape(QFrame::Box);
        studyLbl->setFrameShadow(QFrame::Sunken);
        gridLayout->addWidget(studyLbl, 0, 1, 1, 1);
        // As wide as the tool buttons below it, so the third column keeps its width in rows that
        // have no button.
        horizontalSpacer_2 = new QSpacerItem(22, 22, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_2, 0, 2, 1, 1);
        descLbl = new QLabel(OdmForm);
        descLbl->setObjectName("descLbl");
        minimumPreferred(descLbl);
        descLbl->setAlignment(rightCentred);
        gridLayout->addWidget(descLbl, 1, 0, 1, 1);
        descVal = new QLineEdit(OdmForm);
        descVal->setObjectName("descVal");
        descVal->setMinimumSize(QSize(0, 22));
        // The tooltip set in retranslateUi tells the user this limit, so the two have to change
        // together.
        descVal->setMaxLength(200);
        gridLayout->addWidget(descVal, 1, 1, 1, 1);
        horizontalSpacer_3 = new QSpacerItem(22, 22, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_3, 1, 2, 1, 1);
        label_2 = new QLabel(OdmForm);
        label_2->setObjectName("label_2");
        minimumPreferred(label_2);
        label_2->setAlignment(rightCentred);
        gridLayout->addWidget(label_2, 2, 0, 1, 1);
        styleLbl = new QLabel(OdmForm);
        styleLbl->setObjectName("styleLbl");
        styleLbl->setAlignment(rightCentred);
        gridLayout->addWidget(styleLbl, 3, 0, 1, 1);
        styleVal = new QLineEdit(OdmForm);
        styleVal->setObjectName("styleVal");
        styleVal->setMinimumSize(QSize(0, 22));
        styleVal->setMaxLength(400);
        gridLayout->addWidget(styleVal, 3, 1, 1, 1);
        styleBtn = new QToolButton(OdmForm);
        styleBtn->setObjectName("styleBtn");
        fixedTool(styleBtn);
        gridLayout->addWidget(styleBtn, 3, 2, 1, 1);
        sysCk = new QCheckBox(OdmForm);
        sysCk->setObjectName("sysCk");
        sysCk->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
        sysCk->setFocusPolicy(Qt::StrongFocus);
        // slotClear restores this same default, so a change here needs one there.
        sysCk->setChecked(true);
        gridLayout->addWidget(sysCk, 4, 1, 1, 1);
        // This empty label and label_4 fill the outer cells of the check box row.
        label = new QLabel(OdmForm);
        label->setObjectName("label");
        gridLayout->addWidget(label, 4, 0, 1, 1);
        label_4 = new QLabel(OdmForm);
        label_4->setObjectName("label_4");
        label_4->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        label_4->setMinimumSize(QSize(22, 22));
        label_4->setMaximumSize(QSize(22, 22));
        gridLayout->addWidget(label_4, 4, 2, 1, 1);
        gridLayout_2->addLayout(gridLayout, 0, 0, 1, 1);

        closeCk = new QCheckBox(OdmForm);
        closeCk->setObjectName("closeCk");
        closeCk->setFocusPolicy(Qt::StrongFocus);
        closeCk->setChecked(false);
        gridLayout_2->addWidget(closeCk, 5, 0, 1, 1);

        dataBox = new QGroupBox(OdmForm);
        dataBox->setObjectName("dataBox");
        dataBox->setEnabled(true);
        dataBox->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        dataBox->setMinimumSize(QSize(0, 0));
        // Making a group box checkable also checks it, so clinical data is included at first.
        // Unchecking it disables the widgets inside.
        dataBox->setCheckable(true);
        horizontalLayout_3 = new QHBoxLayout(dataBox);
        horizontalLayout_3->setSpacing(4);
        horizontalLayout_3->setObjectName("horizontalLayout_3");
        horizontalLayout_3->setContentsMargins(6, 6, 6, 6);
        spBox = new QComboBox(dataBox);
        spBox->setObjectName("spBox");
        spBox->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        spBox->setMinimumSize(QSize(0, 22));
        spBox->setFocusPolicy(Qt::StrongFocus);
        // QComboBox ignores items beyond this limit, so a third choice would also need a higher
        // number here.
        spBox->setMaxCount(2);
        spBox->setFrame(true);
        horizontalLayout_3->addWidget(spBox);
        // One field serves both choices of spBox; the dialog empties it and changes its
        // placeholder when the choice changes.
        spVal = new QLineEdit(dataBox);
        spVal->setObjectName("spVal");
        spVal->setMinimumSize(QSize(0, 22));
        horizontalLayout_3->addWidget(spVal);
        siteBtn = new QToolButton(dataBox);
        siteBtn->setObjectName("siteBtn");
        fixedTool(siteBtn);
        horizontalLayout_3->addWidget(siteBtn);
        gridLayout_2->addWidget(dataBox, 3, 0, 1, 1);

        line = new QFrame(OdmForm);
        line->setObjectName("line");
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        gridLayout_2->addWidget(line, 6, 0, 1, 1);

        metaBox = new QGroupBox(OdmForm);
        metaBox->setObjectName("metaBox");
        metaBox->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        // A lower bound only: the dialog raises the width afterwards if the title needs more room.
        metaBox->setMinimumSize(QSize(500, 200));
        verticalLayout = new QVBoxLayout(metaBox);
        verticalLayout->setSpacing(2);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(6, 6, 6, 4);
        pvFm = new QFrame(metaBox);
        pvFm->setObjectName("pvFm");
        pvFm->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        verticalLayout->addWidget(pvFm);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setObjectName("horizontalLayout_2");
        selBtn = new QPushButton(metaBox);
        selBtn->setObjectName("selBtn");
        selBtn->setFocusPolicy(Qt::StrongFocus);
        selBtn->setAutoDefault(false);
        horizontalLayout_2->addWidget(selBtn);
        deselBtn = new QPushButton(metaBox);
        deselBtn->setObjectName("deselBtn");
        deselBtn->setFocusPolicy(Qt::StrongFocus);
        deselBtn->setAutoDefault(false);
        horizontalLayout_2->addWidget(deselBtn);
        selCnt = new QLabel(metaBox);
        selCnt->setObjectName("selCnt");
        selCnt->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
        // With the width fixed and the text right-aligned, the word beside the number stays in
        // place as the count grows from 9 to 100.
        selCnt->setMinimumSize(QSize(60, 0));
        selCnt->setMaximumSize(QSize(60, 16777215));
        selCnt->setAlignment(rightCentred);
        horizontalLayout_2->addWidget(selCnt);
        selCntLbl = new QLabel(metaBox);
        selCntLbl->setObjectName("selCntLbl");
        selCntLbl->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        horizontalLayout_2->addWidget(selCntLbl);
        resetBtn = new QPushButton(metaBox);
        resetBtn->setObjectName("resetBtn");
        resetBtn->setMinimumSize(QSize(80, 0));
        resetBtn->setFocusPolicy(Qt::StrongFocus);
        resetBtn->setAutoDefault(false);
        horizontalLayout_2->addWidget(resetBtn);
        verticalLayout->addLayout(horizontalLayout_2);
        gridLayout_2->addWidget(metaBox, 2, 0, 1, 1);

        line_2 = new QFrame(OdmForm);
        line_2->setObjectName("line_2");
        line_2->setFrameShape(QFrame::HLine);
        line_2->setFrameShadow(QFrame::Sunken);
        gridLayout_2->addWidget(line_2, 1, 0, 1, 1);

        // Each call places the second widget after the first, so the calls form a chain and have
        // to stay in this order. A new field must be linked in on both sides, or the focus jumps
        // past its visual place. The chain visits the buttons under the table before dataBox, as
        // on screen.
        QWidget::setTabOrder(descVal, fileVal);
        QWidget::setTabOrder(fileVal, fileBtn);
        QWidget::setTabOrder(fileBtn, styleVal);
        QWidget::setTabOrder(styleVal, styleBtn);
        QWidget::setTabOrder(styleBtn, sysCk);
        QWidget::setTabOrder(sysCk, selBtn);
        QWidget::setTabOrder(selBtn, deselBtn);
        QWidget::setTabOrder(deselBtn, resetBtn);
        QWidget::setTabOrder(resetBtn, dataBox);
        QWidget::setTabOrder(dataBox, spBox);
        QWidget::setTabOrder(spBox, spVal);
        QWidget::setTabOrder(spVal, siteBtn);
        QWidget::setTabOrder(siteBtn, closeCk);
        QWidget::setTabOrder(closeCk, exportBtn);
        QWidget::setTabOrder(exportBtn, clearBtn);
        QWidget::setTabOrder(clearBtn, cancelBtn);

        // Runs after all widgets exist, because it uses their pointers without testing them.
        retranslateUi(OdmForm);
        // This connects slots named after the pattern on_object_signal. The dialog's slots are
        // named differently, and its constructor connects them explicitly.
        QMetaObject::connectSlotsByName(OdmForm);
    }

    // Besides the fixed texts this empties msgLbl and studyLbl and sets selCnt to 0. A call while
    // the dialog is in use would therefore lose the study's name and the count, which the dialog
    // would have to set again.
    void retranslateUi(QDialog *OdmForm)
    {
        // The class is no QObject and has no tr() of its own. The first argument is the context
        // under which the translations are looked up, so changing it would make existing ones go
        // unfound.
        const auto tr = [](const char *text) { return QCoreApplication::translate("OdmForm", text); };
        OdmForm->setWindowTitle(tr("Ostrella - CDISC ODM Export"));
        msgLbl->setText(QString());
        exportBtn->setText(tr("Start Export"));
        clearBtn->setText(tr("Clear"));
        cancelBtn->setText(tr("Cancel"));
        fileBtn->setText(tr("..."));
        fileVal->setToolTip(tr("Enter CDISC ODM Export File"));
        label_1->setText(tr("Study"));
        studyLbl->setText(QString());
        descLbl->setText(tr("Description"));
        descVal->setToolTip(tr("Enter Study Description (max 200 characters)"));
        label_2->setText(tr("Output File"));
        styleLbl->setText(tr("Stylesheet"));
        styleVal->setToolTip(tr("Enter the stylesheet file name for HTML transformation"));
        styleBtn->setText(tr("..."));
        sysCk->setText(tr("Include Vessaro system fields (1~7,NF-1,NF)"));
        label->setText(QString());
        label_4->setText(QString());
        closeCk->setText(tr("Close this window when exporting has been completed"));
        dataBox->setTitle(tr("Clinical Data: type subjects or sites"));
        // The pattern stands for a list of numbers and ranges, for example "1,5~9".
        spVal->setToolTip(tr("Format: #,#~#"));
        siteBtn->setText(tr("..."));
        metaBox->setTitle(
            tr("Meta Data: To modify Study Events, edit numbers or right-click to select from pop-up list"));
        selBtn->setText(tr("Select All"));
        deselBtn->setText(tr("Deselect All"));
        // A start value that matches a table without ticks; it must be readable as a number in
        // every translation.
        selCnt->setText(tr("0"));
        selCntLbl->setText(tr("selected"));
        resetBtn->setText(tr("Reset"));
    }
};

namespace Ui {
// Adds nothing of its own; it gives the form the name Ui::OdmForm, from which the dialog class of
// the same name in the global namespace inherits.
class OdmForm : public Ui_OdmForm
{
};
} // namespace Ui
