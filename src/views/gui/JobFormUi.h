/*
 * Builds the whole widget tree of the job dialog in one setupUi call: a required group, an
 * optional group, a message line and a button row, stacked in one vertical layout. The members are
 * plain pointers that setupUi fills in, so nothing here may be read before that call. The widgets
 * are parented to the form or to a box inside it, so Qt deletes them with the dialog. No signals
 * are connected and no input is checked here; the class that inherits the form does both.
 */
#pragma once

// The form of the VUrev job creation dialog, built in code: the required
// job name, run folder, plates and field choice, the optional date formats,
// string size and field naming, the message line and the two buttons.

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

class Ui_JobForm
{
public:
    // These pointers have no initial value and are not owned by this class. They become valid in
    // setupUi and dangle once the dialog's child widgets are destroyed.
    QGroupBox *reqBox;
    QLabel *sasJobLbl;
    QLineEdit *sasJobVal;
    QLabel *runDirLbl;
    QLineEdit *runDirVal;
    QToolButton *runDirBtn;
    QLabel *plateLbl;
    QLineEdit *plateVal;
    QToolButton *plateBtn;
    QLabel *fieldLbl;
    QRadioButton *fldAllCk;
    QRadioButton *fldUserCk;
    QGroupBox *optBox;
    QLabel *dateFmtLbl;
    // The four date formats are check boxes, not radio buttons, so they can be combined or all
    // left off.
    QCheckBox *dftCk;
    QCheckBox *calCk;
    QCheckBox *strCk;
    QCheckBox *julCk;
    QLabel *strSizeLbl;
    QRadioButton *asisCk;
    QRadioButton *truncCk;
    QRadioButton *splitCk;
    QLabel *maxLbl;
    QSpinBox *maxVal;
    QLabel *forceLbl;
    QCheckBox *forceCk;
    QLabel *f_lbl;
    QRadioButton *nameCk;
    QRadioButton *aliasCk;
    QLabel *msgLbl;
    QPushButton *okBtn;
    QPushButton *cancelBtn;

    // This class is not a QObject, so it needs its own tr. The context is fixed to "JobForm", the
    // name of the dialog class, so both look up their texts under the same context. The dialog's
    // Q_OBJECT declares another tr that hides this one there, which keeps the call unambiguous.
    static QString tr(const char *text) { return QCoreApplication::translate("JobForm", text); }

    // Call this once, on a form without a layout and before connecting signals or reading a
    // member. Default choices are set along the way, so the form is ready for use on return.
    void setupUi(QDialog *form)
    {
        form->setObjectName(QStringLiteral("JobForm"));
        form->setMinimumSize(510, 360);
        auto *top = new QVBoxLayout(form);

        reqBox = new QGroupBox(tr("Required"), form);
        reqBox->setObjectName(QStringLiteral("reqBox"));
        auto *req = new QGridLayout(reqBox);
        // Takes the member pointer by reference, so that the new line edit ends up in the member
        // itself. The custom context menu policy replaces the built-in menu of the field with a
        // signal; a right click shows nothing until the dialog answers that signal.
        auto line = [&](const char *name, QLineEdit *&edit, int max) {
            edit = new QLineEdit(reqBox);
            edit->setObjectName(QLatin1String(name));
            edit->setMaxLength(max);
            edit->setMinimumHeight(22);
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
        };
        auto tool = [&](const char *name, QToolButton *&btn) {
            btn = new QToolButton(reqBox);
            btn->setObjectName(QLatin1String(name));
            btn->setText(QStringLiteral("..."));
            btn->setFixedSize(22, 22);
            // Without focus the button is skipped by Tab, and clicking it does not pull the focus
            // out of the line edit beside it.
            btn->setFocusPolicy(Qt::NoFocus);
        };
        sasJobLbl = new QLabel(tr("SASJOB"), reqBox);
        sasJobLbl->setObjectName(QStringLiteral("sasJobLbl"));
        line("sasJobVal", sasJobVal, 128);
        sasJobVal->setToolTip(tr("VUrev jobfile"));
        runDirLbl = new QLabel(tr("RUNDIR"), reqBox);
        runDirLbl->setObjectName(QStringLiteral("runDirLbl"));
        line("runDirVal", runDirVal, 512);
        tool("runDirBtn", runDirBtn);
        plateLbl = new QLabel(tr("PLATES"), reqBox);
        plateLbl->setObjectName(QStringLiteral("plateLbl"));
        line("plateVal", plateVal, 512);
        plateVal->setToolTip(tr("VUrev [-p plates]: enter plates in format '#,#~#' or 'all' for all plates"));
        tool("plateBtn", plateBtn);
        fieldLbl = new QLabel(tr("FIELDS"), reqBox);
        fieldLbl->setObjectName(QStringLiteral("fieldLbl"));
        // Radio buttons exclude each other when they share a parent, so each choice gets a plain
        // widget of its own as parent.
        auto *fieldFm = new QWidget(reqBox);
        auto *fieldRow = new QHBoxLayout(fieldFm);
        fieldRow->setContentsMargins(0, 0, 0, 0);
        fldAllCk = new QRadioButton(tr("include all "), fieldFm);
        fldAllCk->setObjectName(QStringLiteral("fldAllCk"));
        fldAllCk->setToolTip(tr("VUrev [-C study#]"));
        // One button of the pair has to start checked, because an exclusive group can begin with
        // none checked. After that the user can switch but not clear the choice.
        fldAllCk->setChecked(true);
        fldUserCk = new QRadioButton(tr("user defined only"), fieldFm);
        fldUserCk->setObjectName(QStringLiteral("fldUserCk"));
        fldUserCk->setToolTip(tr("VUrev [-c study#]"));
        fieldRow->addWidget(fldAllCk);
        fieldRow->addWidget(fldUserCk);
        fieldRow->addStretch();
        req->addWidget(sasJobLbl, 0, 0);
        req->addWidget(sasJobVal, 0, 1);
        req->addWidget(runDirLbl, 1, 0);
        req->addWidget(runDirVal, 1, 1);
        req->addWidget(runDirBtn, 1, 2);
        req->addWidget(plateLbl, 2, 0);
        req->addWidget(plateVal, 2, 1);
        req->addWidget(plateBtn, 2, 2);
        req->addWidget(fieldLbl, 3, 0);
        // This row has no lookup button, so the choice spans columns 1 and 2, the width of a field
        // plus its button.
        req->addWidget(fieldFm, 3, 1, 1, 2);
        top->addWidget(reqBox);

        optBox = new QGroupBox(tr("Optional"), form);
        optBox->setObjectName(QStringLiteral("optBox"));
        optBox->setMinimumSize(420, 120);
        auto *opt = new QGridLayout(optBox);
        dateFmtLbl = new QLabel(tr("Date Formats"), optBox);
        dateFmtLbl->setObjectName(QStringLiteral("dateFmtLbl"));
        dftCk = new QCheckBox(tr("original "), optBox);
        dftCk->setObjectName(QStringLiteral("dftCk"));
        dftCk->setToolTip(tr("VUrev [-d o]"));
        calCk = new QCheckBox(tr("calendar "), optBox);
        calCk->setObjectName(QStringLiteral("calCk"));
        calCk->setToolTip(tr("VUrev [-d c]"));
        strCk = new QCheckBox(tr("string "), optBox);
        strCk->setObjectName(QStringLiteral("strCk"));
        strCk->setToolTip(tr("VUrev [-d s]"));
        julCk = new QCheckBox(tr("julian"), optBox);
        julCk->setObjectName(QStringLiteral("julCk"));
        julCk->setToolTip(tr("VUrev [-d j]"));
        opt->addWidget(dateFmtLbl, 0, 0);
        opt->addWidget(dftCk, 0, 1);
        opt->addWidget(calCk, 0, 2);
        opt->addWidget(strCk, 0, 3);
        opt->addWidget(julCk, 0, 4);

        strSizeLbl = new QLabel(tr("String Size"), optBox);
        strSizeLbl->setObjectName(QStringLiteral("strSizeLbl"));
        // Without this container the three size choices and the two naming choices further down
        // would all have optBox as parent and form one group of five, where picking "use alias"
        // would clear "truncate".
        auto *sizeFm = new QWidget(optBox);
        auto *sizeRow = new QHBoxLayout(sizeFm);
        sizeRow->setContentsMargins(0, 0, 0, 0);
        asisCk = new QRadioButton(tr("as is "), sizeFm);
        asisCk->setObjectName(QStringLiteral("asisCk"));
        asisCk->setToolTip(tr("VUrev without [-t]"));
        asisCk->setChecked(true);
        truncCk = new QRadioButton(tr("truncate"), sizeFm);
        truncCk->setObjectName(QStringLiteral("truncCk"));
        truncCk->setToolTip(tr("VUrev [-t #]"));
        splitCk = new QRadioButton(tr("split"), sizeFm);
        splitCk->setObjectName(QStringLiteral("splitCk"));
        splitCk->setToolTip(tr("VUrev [-s #]"));
        maxLbl = new QLabel(tr("max length"), sizeFm);
        maxLbl->setObjectName(QStringLiteral("maxLbl"));
        maxVal = new QSpinBox(sizeFm);
        maxVal->setObjectName(QStringLiteral("maxVal"));
        // The range must come before the value. A spin box starts with a maximum of 99, so setting
        // 200 first would be cut to 99 and stay there after the range grows.
        maxVal->setRange(1, 9999);
        maxVal->setValue(200);
        maxVal->setToolTip(tr("VUrev [-t|s #]"));
        // The list type is spelled out because the elements are pointers to different widget
        // classes, from which the compiler cannot deduce a common type.
        for (QWidget *w : std::initializer_list<QWidget *> { asisCk, truncCk, splitCk, maxLbl, maxVal })
            sizeRow->addWidget(w);
        sizeRow->addStretch();
        opt->addWidget(strSizeLbl, 1, 0);
        // Spans columns 1 to 4, the ones taken by the four date format boxes above.
        opt->addWidget(sizeFm, 1, 1, 1, 4);

        forceLbl = new QLabel(tr("Force Option"), optBox);
        forceLbl->setObjectName(QStringLiteral("forceLbl"));
        forceCk = new QCheckBox(tr("yes"), optBox);
        forceCk->setObjectName(QStringLiteral("forceCk"));
        forceCk->setToolTip(tr("VUrev -f"));
        forceCk->setChecked(true);
        opt->addWidget(forceLbl, 2, 0);
        opt->addWidget(forceCk, 2, 1);

        f_lbl = new QLabel(tr("Field"), optBox);
        f_lbl->setObjectName(QStringLiteral("f_lbl"));
        auto *nameFm = new QWidget(optBox);
        auto *nameRow = new QHBoxLayout(nameFm);
        nameRow->setContentsMargins(0, 0, 0, 0);
        nameCk = new QRadioButton(tr("use name"), nameFm);
        nameCk->setObjectName(QStringLiteral("nameCk"));
        nameCk->setChecked(true);
        aliasCk = new QRadioButton(tr("use alias"), nameFm);
        aliasCk->setObjectName(QStringLiteral("aliasCk"));
        nameRow->addWidget(nameCk);
        nameRow->addWidget(aliasCk);
        nameRow->addStretch();
        opt->addWidget(f_lbl, 3, 0);
        opt->addWidget(nameFm, 3, 1, 1, 4);
        top->addWidget(optBox);

        // Starts without text. Word wrap lets a long message grow downwards instead of forcing the
        // dialog wider.
        msgLbl = new QLabel(form);
        msgLbl->setObjectName(QStringLiteral("msgLbl"));
        msgLbl->setWordWrap(true);
        top->addWidget(msgLbl);
        // Takes up spare height when the dialog is enlarged, which keeps the groups together at
        // the top and the buttons at the bottom.
        top->addStretch();

        // Created without a parent; addLayout below hands it to the top layout, which then owns
        // it.
        auto *buttons = new QHBoxLayout;
        okBtn = new QPushButton(tr("&OK"), form);
        okBtn->setObjectName(QStringLiteral("okBtn"));
        okBtn->setMinimumWidth(120);
        cancelBtn = new QPushButton(tr("&Cancel"), form);
        cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
        cancelBtn->setMinimumWidth(120);
        buttons->addStretch();
        buttons->addWidget(okBtn);
        buttons->addWidget(cancelBtn);
        top->addLayout(buttons);

        // Each call places its second widget right after its first, so the calls form a chain in
        // which one call's second widget is the next call's first. To insert a field, split one
        // link into two and keep the order of the calls.
        QWidget::setTabOrder(sasJobVal, runDirVal);
        QWidget::setTabOrder(runDirVal, plateVal);
        QWidget::setTabOrder(plateVal, fldAllCk);
        QWidget::setTabOrder(fldAllCk, fldUserCk);
        QWidget::setTabOrder(fldUserCk, dftCk);
        QWidget::setTabOrder(dftCk, calCk);
        QWidget::setTabOrder(calCk, strCk);
        QWidget::setTabOrder(strCk, julCk);
        QWidget::setTabOrder(julCk, asisCk);
        QWidget::setTabOrder(asisCk, truncCk);
        QWidget::setTabOrder(truncCk, splitCk);
        QWidget::setTabOrder(splitCk, maxVal);
        QWidget::setTabOrder(maxVal, forceCk);
        QWidget::setTabOrder(forceCk, okBtn);
        QWidget::setTabOrder(okBtn, cancelBtn);
        form->setWindowTitle(tr("Ostrella - VUrev Job Creation"));
    }
};

namespace Ui {
// The namespace lets the dialog class carry the same name as the form it inherits.
class JobForm : public Ui_JobForm
{
};
} // namespace Ui
