/*
 * Creates the widgets of the dialog, lays them out in one column of five rows, and then sets the
 * texts. The dialog class inherits the widget pointers and calls setupUi once from its
 * constructor, before it touches any of them. Texts are kept apart in retranslateUi, which can run
 * again without rebuilding the form.
 */
#pragma once

// The form of the e-mail dialog, built in code: recipient, subject and
// attachment name, the attachment options, the message line and the two
// buttons.

#include "widgets/FocusKeys.h"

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
#include <QVBoxLayout>

class Ui_EmailForm
{
public:
    // The pointers hold nothing usable until setupUi has run. The widgets belong to their Qt
    // parents, so this class deletes none of them.
    QGridLayout *gridLayout;
    QGridLayout *innerGrid;
    QLabel *label;
    QLineEdit *addrVal;
    QLabel *label_2;
    QLineEdit *subjVal;
    QLabel *pdfLbl;
    QLineEdit *pdfVal;
    QGroupBox *groupBox;
    QRadioButton *pdfCk;
    QRadioButton *bmpdfCk;
    QRadioButton *taskCk;
    QLabel *msgLbl;
    QFrame *line;
    QPushButton *okBtn;
    QPushButton *cancelBtn;

    void setupUi(QDialog *form)
    {
        // A name the dialog was given earlier is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("EmailForm"));
        form->resize(550, 300);
        form->setMinimumSize(550, 300);
        gridLayout = new QGridLayout(form);
        gridLayout->setSpacing(8);
        gridLayout->setContentsMargins(8, 8, 8, 4);

        // Made without a parent; addLayout below hands it to gridLayout.
        innerGrid = new QGridLayout;
        innerGrid->setHorizontalSpacing(4);
        innerGrid->setVerticalSpacing(8);
        label = named(new QLabel(form), "label");
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        addrVal = named(new QLineEdit(form), "addrVal");
        label_2 = named(new QLabel(form), "label_2");
        label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        subjVal = named(new QLineEdit(form), "subjVal");
        pdfLbl = named(new QLabel(form), "pdfLbl");
        pdfLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pdfVal = named(new QLineEdit(form), "pdfVal");
        innerGrid->addWidget(label, 0, 0);
        innerGrid->addWidget(addrVal, 0, 1);
        innerGrid->addWidget(label_2, 1, 0);
        innerGrid->addWidget(subjVal, 1, 1);
        innerGrid->addWidget(pdfLbl, 2, 0);
        innerGrid->addWidget(pdfVal, 2, 1);
        gridLayout->addLayout(innerGrid, 0, 0);

        groupBox = named(new QGroupBox(form), "groupBox");
        // Passing groupBox to the constructor installs the layout there, so it needs no member to
        // keep it.
        auto *options = new QVBoxLayout(groupBox);
        options->setSpacing(6);
        options->setContentsMargins(8, 4, 8, 4);
        pdfCk = named(new QRadioButton(groupBox), "pdfCk");
        // Radio buttons with the same parent exclude each other, so this is the starting choice
        // and checking another one clears it.
        pdfCk->setChecked(true);
        bmpdfCk = named(new QRadioButton(groupBox), "bmpdfCk");
        taskCk = named(new QRadioButton(groupBox), "taskCk");
        for (QRadioButton *b : { pdfCk, bmpdfCk, taskCk }) {
            b->setFocusPolicy(Qt::WheelFocus);
            options->addWidget(b);
        }
        gridLayout->addWidget(groupBox, 1, 0);

        msgLbl = named(new QLabel(form), "msgLbl");
        msgLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Long messages, such as the one about a missing address, wrap instead of widening the
        // dialog.
        msgLbl->setWordWrap(true);
        gridLayout->addWidget(msgLbl, 2, 0);
        line = named(new QFrame(form), "line");
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        gridLayout->addWidget(line, 3, 0);

        auto *buttons = new QHBoxLayout;
        okBtn = named(new QPushButton(form), "okBtn");
        okBtn->setMinimumWidth(110);
        cancelBtn = named(new QPushButton(form), "cancelBtn");
        cancelBtn->setMinimumWidth(110);
        for (QPushButton *b : { okBtn, cancelBtn })
            b->setFocusPolicy(Qt::WheelFocus);
        buttons->addWidget(okBtn);
        // The stretch takes up the spare width and pushes the two buttons to opposite edges.
        buttons->addStretch(1);
        buttons->addWidget(cancelBtn);
        gridLayout->addLayout(buttons, 4, 0);

        // Needs the widgets it lists to exist already, so it follows their creation.
        setTabChain({ addrVal, subjVal, pdfVal, pdfCk, taskCk, okBtn, cancelBtn });
        retranslateUi(form);
    }

    void retranslateUi(QDialog *form)
    {
        // The dialog's constructor replaces this title after setupUi; a later call of
        // retranslateUi would bring this one back.
        form->setWindowTitle(tr("Ostrella - Email"));
        label->setText(tr("Mail To"));
        label_2->setText(tr("Subject"));
        pdfLbl->setText(tr("PDF Name"));
        groupBox->setTitle(tr("Options"));
        pdfCk->setText(tr("PDF"));
        bmpdfCk->setText(tr("Bookmarked PDF"));
        taskCk->setText(tr("Current task set specifications"));
        okBtn->setText(tr("Continue"));
        cancelBtn->setText(tr("Cancel"));
    }

private:
    // The class is no QObject and has no tr of its own, so the translation context is given by
    // hand and matches the dialog's class name.
    static QString tr(const char *text) { return QCoreApplication::translate("EmailForm", text); }
    // Returns the pointer it was given, with its type, so a widget can be created, named and
    // assigned in one expression.
    template <typename W> static W *named(W *w, const char *name)
    {
        w->setObjectName(QLatin1String(name));
        return w;
    }
};

namespace Ui {
// The namespace lets the form share its name with the dialog class that inherits it.
class EmailForm : public Ui_EmailForm
{
};
} // namespace Ui
