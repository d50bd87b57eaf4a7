/*
 * Builds the widgets of a dialog in code and gives them their English texts through the
 * translator. setupUi() stacks the parts from top to bottom in verticalLayout, with help from the
 * small private factories, and ends with retranslateUi(), which needs the widgets to exist. The
 * widgets belong to the dialog through their Qt parents, so this class deletes nothing.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

// The form the two task-mode dialogs share: the search's heading, work
// mode, sign-off level and edit checks, the question with its view choice,
// an option and Yes and No.
class StatusSelect
{
public:
    // These pointers have no initial value and may be used only after setupUi() has run.
    QVBoxLayout *verticalLayout;
    QLabel *msgLbl;
    QFrame *line_2;
    QFrame *mlFm;
    QGridLayout *gridLayout;
    QLabel *modeLbl;
    QHBoxLayout *horizontalLayout;
    QFrame *modeBoxFm;
    QLabel *signLbl;
    QHBoxLayout *horizontal_Layout;
    QComboBox *levelBox;
    QCheckBox *ecChk;
    QHBoxLayout *horizontalLayout_4;
    QLabel *askLbl;
    // The view choices come in two frames, dqFm and drFm, with a pair of radio buttons in each.
    QFrame *dqFm;
    QHBoxLayout *horizontalLayout_2;
    QRadioButton *dqCk;
    QRadioButton *qvCk;
    QFrame *drFm;
    QHBoxLayout *horizontalLayout_3;
    QRadioButton *drCk;
    QRadioButton *rvCk;
    QCheckBox *optCk;
    QFrame *line;
    QHBoxLayout *hboxLayout;
    QPushButton *okBtn;
    QPushButton *cancelBtn;

    // Call once per dialog, before touching any member. Layouts created here without a parent get
    // one when they are added to an outer layout.
    void setupUi(QDialog *dialog)
    {
        // A name the caller has already given the dialog is kept.
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("StatusSelect"));
        dialog->resize(480, 202);
        dialog->setMinimumSize(460, 190);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(6, 8, 6, 6);

        msgLbl = named(new QLabel(dialog), "msgLbl");
        msgLbl->setAlignment(Qt::AlignCenter);
        msgLbl->setWordWrap(true);
        verticalLayout->addWidget(msgLbl);
        line_2 = hLine(dialog, "line_2");
        verticalLayout->addWidget(line_2);

        mlFm = named(new QFrame(dialog), "mlFm");
        mlFm->setFrameShape(QFrame::NoFrame);
        mlFm->setFrameShadow(QFrame::Raised);
        gridLayout = new QGridLayout(mlFm);
        gridLayout->setSpacing(4);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        modeLbl = named(new QLabel(mlFm), "modeLbl");
        modeLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(modeLbl, 0, 0);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setSpacing(2);
        modeBoxFm = named(new QFrame(mlFm), "modeBoxFm");
        modeBoxFm->setFrameShape(QFrame::Box);
        modeBoxFm->setMinimumWidth(40);
        horizontalLayout->addWidget(modeBoxFm);
        // The expanding spacer takes the spare width, which keeps modeBoxFm at the left of its
        // cell.
        horizontalLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gridLayout->addLayout(horizontalLayout, 0, 1);
        signLbl = named(new QLabel(mlFm), "signLbl");
        signLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(signLbl, 1, 0);
        horizontal_Layout = new QHBoxLayout;
        horizontal_Layout->setSpacing(10);
        levelBox = named(new QComboBox(mlFm), "levelBox");
        levelBox->setMinimumWidth(40);
        levelBox->setFocusPolicy(Qt::StrongFocus);
        levelBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        ecChk = named(new QCheckBox(mlFm), "ecChk");
        horizontal_Layout->addWidget(levelBox);
        horizontal_Layout->addWidget(ecChk);
        // The stretch does the same for the level box and the check box.
        horizontal_Layout->addStretch(1);
        gridLayout->addLayout(horizontal_Layout, 1, 1);
        verticalLayout->addWidget(mlFm);

        horizontalLayout_4 = new QHBoxLayout;
        horizontalLayout_4->setSpacing(8);
        askLbl = named(new QLabel(dialog), "askLbl");
        askLbl->setFrameShape(QFrame::NoFrame);
        askLbl->setAlignment(Qt::AlignCenter);
        askLbl->setWordWrap(true);
        // The stretch factor of 1 gives the question the spare width, while the two view frames
        // beside it have a factor of 0.
        horizontalLayout_4->addWidget(askLbl, 1);
        // viewFrame() also creates horizontalLayout_2, so it must run before the buttons are added
        // to that layout.
        dqFm = viewFrame(dialog, "dqFm", horizontalLayout_2);
        dqCk = named(new QRadioButton(dqFm), "dqCk");
        qvCk = named(new QRadioButton(dqFm), "qvCk");
        // Radio buttons with the same parent exclude one another. As the pairs have different
        // parent frames, checking qvCk leaves drCk and rvCk alone, and both pairs can start with a
        // choice of their own.
        qvCk->setChecked(true);
        horizontalLayout_2->addWidget(dqCk);
        horizontalLayout_2->addWidget(qvCk);
        horizontalLayout_4->addWidget(dqFm);
        drFm = viewFrame(dialog, "drFm", horizontalLayout_3);
        drCk = named(new QRadioButton(drFm), "drCk");
        rvCk = named(new QRadioButton(drFm), "rvCk");
        rvCk->setChecked(true);
        horizontalLayout_3->addWidget(drCk);
        horizontalLayout_3->addWidget(rvCk);
        horizontalLayout_4->addWidget(drFm);
        verticalLayout->addLayout(horizontalLayout_4);
        // Extra height goes into this spacer, so the option, the line and the buttons stay at the
        // bottom when the dialog grows.
        verticalLayout->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));

        optCk = named(new QCheckBox(dialog), "optCk");
        optCk->setFocusPolicy(Qt::StrongFocus);
        verticalLayout->addWidget(optCk);
        line = hLine(dialog, "line");
        verticalLayout->addWidget(line);

        hboxLayout = new QHBoxLayout;
        hboxLayout->setSpacing(4);
        okBtn = named(new QPushButton(dialog), "okBtn");
        okBtn->setMinimumWidth(100);
        okBtn->setFocusPolicy(Qt::StrongFocus);
        cancelBtn = named(new QPushButton(dialog), "cancelBtn");
        cancelBtn->setMinimumWidth(100);
        cancelBtn->setFocusPolicy(Qt::StrongFocus);
        hboxLayout->addWidget(okBtn);
        // Pushes Yes to the left edge and No to the right.
        hboxLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
        hboxLayout->addWidget(cancelBtn);
        verticalLayout->addLayout(hboxLayout);

        // Tab goes from the level box straight to Yes and then to No. Without these calls the
        // order of creation would apply, and ecChk would come right after levelBox.
        QWidget::setTabOrder(levelBox, okBtn);
        QWidget::setTabOrder(okBtn, cancelBtn);
        retranslateUi(dialog);
    }

    // Sets the texts again from scratch, so a call after setup, for instance on a change of
    // language, also overwrites a title, heading or question that the dialog has put in. The count
    // of 0 in msgLbl is a starting text.
    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(tr("Database Status"));
        msgLbl->setText(tr("0 records will be retrieved"));
        modeLbl->setText(tr("Mode:"));
        signLbl->setText(tr("Sign Off Level:"));
        ecChk->setText(tr("Enable edit checks"));
        askLbl->setText(tr("Do you wish to continue?"));
        dqCk->setText(tr("Data view"));
        qvCk->setText(tr("Queries view?"));
        drCk->setText(tr("Data view"));
        rvCk->setText(tr("Reasons view?"));
        optCk->setText(tr("Open HTML batch log window"));
        okBtn->setText(tr("&Yes"));
        cancelBtn->setText(tr("&No"));
    }

private:
    // The class is not a QObject and has no tr() of its own. The context "StatusSelect" is part of
    // the key for looking up translations, so changing it would lose the existing ones.
    static QString tr(const char *text) { return QCoreApplication::translate("StatusSelect", text); }
    // Returns the widget with its own type, so that creating, naming and assigning fit in one
    // statement.
    template <typename T> static T *named(T *w, const char *name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    static QFrame *hLine(QWidget *parent, const char *name)
    {
        auto *f = named(new QFrame(parent), name);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    // The layout is passed as a reference to the pointer, so the caller's member is set along with
    // the returned frame. The new layout belongs to the frame.
    static QFrame *viewFrame(QWidget *parent, const char *name, QHBoxLayout *&layout)
    {
        auto *f = named(new QFrame(parent), name);
        f->setFrameShape(QFrame::NoFrame);
        layout = new QHBoxLayout(f);
        layout->setSpacing(8);
        layout->setContentsMargins(0, 4, 4, 4);
        return f;
    }
};

} // namespace Ui
