/*
 * Builds the widget tree of one form, gives the widgets their layout, object names and texts, and
 * leaves pointers to them for the owning code to fill and connect. setupUi does the construction
 * through the small private helpers and ends by calling retranslateUi, which sets the visible
 * strings and can be called again on its own. The scroll area holds two frames stacked in one
 * layout, mgrFm and usrFm; nothing here hides either, so choosing the view is left to the user of
 * the class. Counts, table rows, charts and signal connections are not set up here either.
 */
#pragma once

#include "qc/gui/QcProbView.h"
#include "widgets/FocusKeys.h"
#include "widgets/VXhtmlView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace Ui {

// The form of the Status tab: the dashboard's link column, summary, charts
// and problem codes, and the database status view with its page counts and
// criteria, over one message line.
class StatusForm
{
public:
    // None of these pointers has a value until setupUi has run. They are plain observers: the
    // widgets and layouts belong to the form through Qt's parent tree and die with it, so nothing
    // here deletes them and they must not be used after the form is gone.
    QGridLayout *gridLayout;
    QScrollArea *dispArea;
    QWidget *scrollAreaWidgetContents;
    QVBoxLayout *verticalLayout;
    QFrame *mgrFm;
    QVBoxLayout *verticalLayout_3;
    QHBoxLayout *hboxLayout;
    QVBoxLayout *vboxLayout;
    QFrame *routerFm;
    QHBoxLayout *hboxLayout1;
    QLabel *routerLbl;
    QLabel *routerVal;
    QLabel *label_16;
    QFrame *faxFm;
    QHBoxLayout *hboxLayout2;
    QLabel *faxLbl;
    QLabel *faxVal;
    QLabel *useLbl;
    QFrame *line;
    QHBoxLayout *hboxLayout3;
    QGridLayout *gridLayout1;
    QLabel *sidLbl;
    QLineEdit *sidVal;
    QToolButton *sidBtn;
    QLabel *pidLbl;
    QHBoxLayout *hboxLayout4;
    QLineEdit *pidVal;
    QLabel *criteriaLbl;
    QToolButton *pidBtn;
    QLabel *vstLbl;
    QLineEdit *vstVal;
    QToolButton *vstBtn;
    QLabel *pltLbl;
    QLineEdit *pltVal;
    QToolButton *pltBtn;
    QLabel *taskLbl;
    QLineEdit *taskVal;
    QToolButton *taskBtn;
    QVBoxLayout *vboxLayout1;
    QPushButton *updateBtn;
    QPushButton *resetBtn;
    QLabel *mgrFmLbl;
    QFrame *line_2;
    QFrame *statusFm;
    QFrame *usrFm;
    QHBoxLayout *horizontalLayout;
    QFrame *sumFm;
    QVBoxLayout *verticalLayout_4;
    QLabel *sumTitle;
    QHBoxLayout *sid2Lyt;
    QLineEdit *sidVa2;
    QLabel *sidLb2;
    QLabel *sidBt2;
    QTableWidget *sumTable;
    QLabel *sumLbl;
    QFrame *chartFm;
    QLabel *chartSp;
    QFrame *probFm;
    QVBoxLayout *probLyt;
    QFrame *qcProbBtnFm;
    QHBoxLayout *horizontalLayout_2;
    QLabel *probSb;
    QLabel *updateBt2;
    QcProbView *probView;
    // Declared as the base type although setupUi creates a VXhtmlView, so code that uses this
    // pointer sees the QTextBrowser interface while the virtual functions of the derived view
    // still apply.
    QTextBrowser *sHelpTxt;
    QLabel *spacerLbl;
    QLabel *usrFmLbl;
    QLabel *msgLbl;
    QFrame *dashFm;
    QVBoxLayout *verticalLayout_2;
    QLabel *dashVw;
    QLabel *dataVw;
    QLabel *faxVw;
    QLabel *queryVw;
    QLabel *rsnVw;
    QLabel *listVw;
    QLabel *statusVw;
    QLabel *reportVw;
    QLabel *batchVw;
    QLabel *helpVw;
    QLabel *sHelpVw;
    QLabel *preferVw;
    QLabel *passVw;
    QLabel *routerVw;
    QLabel *newVw;
    QLabel *closeVw;
    QLabel *quitVw;

    // Run this once for a form, before any member is used: a QWidget takes a single top-level
    // layout, and a second run would also replace the stored pointers. The order of construction
    // matters in places, since a parent must exist before its children and link() appends to a
    // layout stored in a member.
    void setupUi(QWidget *form)
    {
        // A name the caller has already given the form is kept, so style rules or lookups that
        // rely on it go on working.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("StatusForm"));
        form->setEnabled(true);
        form->resize(1164, 706);
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(0);
        gridLayout->setVerticalSpacing(4);
        gridLayout->setContentsMargins(4, 6, 4, 6);

        dispArea = named(new QScrollArea(form), "dispArea");
        dispArea->setFrameShape(QFrame::NoFrame);
        dispArea->setFrameShadow(QFrame::Plain);
        // With this on, the scroll area sizes its contents to the viewport and scrolls once they
        // cannot shrink further. The geometry given to the contents below is therefore just a
        // starting size.
        dispArea->setWidgetResizable(true);
        // Created without a parent because setWidget, near the end of this section, hands it to
        // the scroll area, which then owns it.
        scrollAreaWidgetContents = named(new QWidget, "scrollAreaWidgetContents");
        scrollAreaWidgetContents->setGeometry(0, 0, 672, 974);
        verticalLayout = new QVBoxLayout(scrollAreaWidgetContents);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(4, 0, 0, 0);
        QWidget *area = scrollAreaWidgetContents;

        // The database status view.
        mgrFm = frame(area, "mgrFm", QFrame::NoFrame, QFrame::Raised);
        mgrFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout_3 = new QVBoxLayout(mgrFm);
        verticalLayout_3->setSpacing(2);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        hboxLayout = new QHBoxLayout;
        hboxLayout->setSpacing(2);
        vboxLayout = new QVBoxLayout;
        vboxLayout->setSpacing(4);

        routerFm = frame(mgrFm, "routerFm", QFrame::NoFrame, QFrame::Raised);
        // This has to follow the call to frame(), which sets the minimum size to 0 by 0. The
        // height of 22 matches the minimum height of the count label inside.
        routerFm->setMinimumSize(16, 22);
        hboxLayout1 = new QHBoxLayout(routerFm);
        hboxLayout1->setSpacing(4);
        hboxLayout1->setContentsMargins(0, 0, 0, 0);
        routerLbl = named(new QLabel(routerFm), "routerLbl");
        routerLbl->setFrameShadow(QFrame::Sunken);
        routerVal = countLabel(routerFm, "routerVal");
        label_16 = named(new QLabel(routerFm), "label_16");
        // The trailing label expands and takes up the spare width of the row, which keeps the
        // caption and the count together at the left. The fax row uses useLbl in the same way.
        label_16->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        hboxLayout1->addWidget(routerLbl);
        hboxLayout1->addWidget(routerVal);
        hboxLayout1->addWidget(label_16);
        vboxLayout->addWidget(routerFm);

        faxFm = frame(mgrFm, "faxFm", QFrame::NoFrame, QFrame::Sunken);
        faxFm->setMinimumSize(16, 22);
        hboxLayout2 = new QHBoxLayout(faxFm);
        hboxLayout2->setSpacing(4);
        hboxLayout2->setContentsMargins(0, 0, 0, 0);
        faxLbl = named(new QLabel(faxFm), "faxLbl");
        faxVal = countLabel(faxFm, "faxVal");
        useLbl = named(new QLabel(faxFm), "useLbl");
        useLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        hboxLayout2->addWidget(faxLbl);
        hboxLayout2->addWidget(faxVal);
        hboxLayout2->addWidget(useLbl);
        vboxLayout->addWidget(faxFm);

        line = frame(mgrFm, "line", QFrame::HLine, QFrame::Sunken);
        vboxLayout->addWidget(line);

        hboxLayout3 = new QHBoxLayout;
        hboxLayout3->setSpacing(8);
        gridLayout1 = new QGridLayout;
        gridLayout1->setSpacing(2);
        lookRow(mgrFm, gridLayout1, 0, sidLbl, "sidLbl", sidVal, "sidVal", sidBtn, "sidBtn");
        // The widest minimum in a grid column sets the width for the whole column, so this one
        // call gives the lines of all five criteria rows at least 360 pixels.
        sidVal->setMinimumWidth(360);
        // This row is built by hand instead of with lookRow, because its middle cell holds two
        // widgets: the line and the small criteria label. At the minimum column width of 360 the
        // line gets 336, after 22 for the label and 2 for the spacing. It fills grid row 1, which
        // the lookRow calls around it leave free.
        pidLbl = rowLabel(mgrFm, "pidLbl");
        hboxLayout4 = new QHBoxLayout;
        hboxLayout4->setSpacing(2);
        pidVal = field(mgrFm, "pidVal");
        criteriaLbl = named(new QLabel(mgrFm), "criteriaLbl");
        criteriaLbl->setFixedSize(22, 22);
        criteriaLbl->setFrameShape(QFrame::NoFrame);
        criteriaLbl->setFrameShadow(QFrame::Sunken);
        criteriaLbl->setAlignment(Qt::AlignCenter);
        hboxLayout4->addWidget(pidVal);
        hboxLayout4->addWidget(criteriaLbl);
        pidBtn = lookButton(mgrFm, "pidBtn");
        pidBtn->setAutoRepeat(false);
        pidBtn->setAutoRaise(true);
        gridLayout1->addWidget(pidLbl, 1, 0);
        gridLayout1->addLayout(hboxLayout4, 1, 1);
        gridLayout1->addWidget(pidBtn, 1, 2);
        lookRow(mgrFm, gridLayout1, 2, vstLbl, "vstLbl", vstVal, "vstVal", vstBtn, "vstBtn");
        lookRow(mgrFm, gridLayout1, 3, pltLbl, "pltLbl", pltVal, "pltVal", pltBtn, "pltBtn");
        lookRow(mgrFm, gridLayout1, 4, taskLbl, "taskLbl", taskVal, "taskVal", taskBtn, "taskBtn");
        hboxLayout3->addLayout(gridLayout1);
        vboxLayout1 = new QVBoxLayout;
        vboxLayout1->setSpacing(10);
        updateBtn = named(new QPushButton(mgrFm), "updateBtn");
        updateBtn->setMinimumWidth(90);
        // The two buttons are part of the tab chain set at the end, so they must accept focus from
        // the Tab key as well as from a click.
        updateBtn->setFocusPolicy(Qt::StrongFocus);
        resetBtn = named(new QPushButton(mgrFm), "resetBtn");
        resetBtn->setMinimumWidth(90);
        resetBtn->setFocusPolicy(Qt::StrongFocus);
        vboxLayout1->addWidget(updateBtn);
        vboxLayout1->addWidget(resetBtn);
        // Takes the height left under the two buttons, so that they stay together at the top
        // beside the criteria rows.
        vboxLayout1->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Preferred));
        hboxLayout3->addLayout(vboxLayout1);
        vboxLayout->addLayout(hboxLayout3);
        hboxLayout->addLayout(vboxLayout);
        mgrFmLbl = named(new QLabel(mgrFm), "mgrFmLbl");
        // An empty label that expands sideways and absorbs the width to the right of the counts
        // and criteria.
        mgrFmLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        mgrFmLbl->setFrameShape(QFrame::NoFrame);
        mgrFmLbl->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        mgrFmLbl->setMargin(0);
        mgrFmLbl->setIndent(0);
        hboxLayout->addWidget(mgrFmLbl);
        verticalLayout_3->addLayout(hboxLayout);
        line_2 = frame(mgrFm, "line_2", QFrame::HLine, QFrame::Sunken);
        verticalLayout_3->addWidget(line_2);
        statusFm = frame(mgrFm, "statusFm", QFrame::Box, QFrame::Plain);
        statusFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A box frame with a line width of 0 shows no border. The frame gets no layout or children
        // here; it is the space below the criteria that expands with the view.
        statusFm->setLineWidth(0);
        verticalLayout_3->addWidget(statusFm);
        verticalLayout->addWidget(mgrFm);

        // The body of the dashboard.
        usrFm = frame(area, "usrFm", QFrame::NoFrame, QFrame::Plain);
        usrFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        horizontalLayout = new QHBoxLayout(usrFm);
        horizontalLayout->setSpacing(10);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        sumFm = frame(usrFm, "sumFm", QFrame::NoFrame, QFrame::Plain);
        sumFm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The column keeps this width whatever the window size. Its layout has no side margins, so
        // the title, site line and table, each also 440 wide, fill it exactly. Change these
        // numbers together.
        sumFm->setFixedWidth(440);
        verticalLayout_4 = new QVBoxLayout(sumFm);
        verticalLayout_4->setSpacing(2);
        verticalLayout_4->setContentsMargins(0, 1, 0, 1);
        sumTitle = named(new QLabel(sumFm), "sumTitle");
        sumTitle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        sumTitle->setMinimumSize(440, 30);
        // Together with the minimum of 30 above, this pins the title's height, whatever the length
        // of its text.
        sumTitle->setMaximumHeight(30);
        sumTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        verticalLayout_4->addWidget(sumTitle);
        sid2Lyt = new QHBoxLayout;
        sid2Lyt->setSpacing(2);
        sidVa2 = named(new QLineEdit(sumFm), "sidVa2");
        sidVa2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sidVa2->setFixedWidth(440);
        sidVa2->setMinimumHeight(22);
        sidVa2->setFocusPolicy(Qt::StrongFocus);
        sidLb2 = named(new QLabel(sumFm), "sidLb2");
        sidLb2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sidLb2->setFixedHeight(22);
        sidLb2->setMaximumWidth(440);
        sidLb2->setFrameShape(QFrame::Box);
        sidLb2->setFrameShadow(QFrame::Sunken);
        sidLb2->setLineWidth(1);
        sidLb2->setMidLineWidth(0);
        sidLb2->setAlignment(Qt::AlignCenter);
        // A site's name is shown as it stands, never as markup.
        sidLb2->setTextFormat(Qt::PlainText);
        // A QLabel, although its text is the same \"...\" as on the look-up buttons. It has no
        // clicked signal, so a user of the form has to handle its mouse events; the same holds for
        // updateBt2.
        sidBt2 = named(new QLabel(sumFm), "sidBt2");
        sidBt2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        sidBt2->setFixedWidth(23);
        sidBt2->setMinimumHeight(22);
        sidBt2->setAlignment(Qt::AlignCenter);
        sid2Lyt->addWidget(sidVa2);
        sid2Lyt->addWidget(sidLb2);
        sid2Lyt->addWidget(sidBt2);
        verticalLayout_4->addLayout(sid2Lyt);
        sumTable = named(new QTableWidget(sumFm), "sumTable");
        // Just the two columns are fixed here. The table starts with no rows, and whoever fills it
        // must set the row count first, because QTableWidget ignores items placed outside its
        // range.
        sumTable->setColumnCount(2);
        sumTable->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        sumTable->setFixedWidth(440);
        sumTable->setMinimumHeight(200);
        sumTable->setFocusPolicy(Qt::StrongFocus);
        sumTable->setFrameShape(QFrame::NoFrame);
        sumTable->setFrameShadow(QFrame::Plain);
        // Tab moves on to the next widget instead of stepping through the cells, so keyboard users
        // are not held in the table.
        sumTable->setTabKeyNavigation(false);
        // Without this a double click would open a cell editor, while the hint set in sumLbl tells
        // the user that a double click fetches records.
        sumTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        verticalLayout_4->addWidget(sumTable);
        sumLbl = named(new QLabel(sumFm), "sumLbl");
        sumLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        sumLbl->setWordWrap(true);
        verticalLayout_4->addWidget(sumLbl);
        chartFm = frame(sumFm, "chartFm", QFrame::NoFrame, QFrame::Plain);
        // The frame has no layout here and a fixed vertical policy, so it stays at its minimum
        // height of 20 until other code gives it more. The expanding label chartSp below it takes
        // the rest of the column.
        chartFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chartFm->setMinimumHeight(20);
        verticalLayout_4->addWidget(chartFm);
        chartSp = named(new QLabel(sumFm), "chartSp");
        chartSp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        chartSp->setFrameShape(QFrame::NoFrame);
        verticalLayout_4->addWidget(chartSp);
        horizontalLayout->addWidget(sumFm);

        probFm = frame(usrFm, "probFm", QFrame::NoFrame, QFrame::Raised);
        probFm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        probFm->setFixedWidth(360);
        probLyt = new QVBoxLayout(probFm);
        probLyt->setSpacing(2);
        probLyt->setContentsMargins(0, 0, 0, 0);
        qcProbBtnFm = frame(probFm, "qcProbBtnFm", QFrame::NoFrame, QFrame::Plain);
        qcProbBtnFm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        // Of these 30 pixels the layout margins take 3 above and 2 below, leaving 25 for the two
        // labels; updateBt2 is capped at 23 and so fits.
        qcProbBtnFm->setFixedHeight(30);
        horizontalLayout_2 = new QHBoxLayout(qcProbBtnFm);
        horizontalLayout_2->setSpacing(4);
        horizontalLayout_2->setContentsMargins(0, 3, 0, 2);
        probSb = named(new QLabel(qcProbBtnFm), "probSb");
        probSb->setFrameShape(QFrame::NoFrame);
        probSb->setAlignment(Qt::AlignCenter);
        updateBt2 = named(new QLabel(qcProbBtnFm), "updateBt2");
        updateBt2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        updateBt2->setFixedWidth(76);
        updateBt2->setMaximumHeight(23);
        updateBt2->setAlignment(Qt::AlignCenter);
        horizontalLayout_2->addWidget(probSb);
        horizontalLayout_2->addWidget(updateBt2);
        probLyt->addWidget(qcProbBtnFm);
        probView = named(new QcProbView(probFm), "probView");
        probView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Equal to the fixed width of probFm, whose layout has no margins. If one changes, the
        // other must follow.
        probView->setFixedWidth(360);
        probView->setMinimumHeight(30);
        probLyt->addWidget(probView);
        // The study's help is HTML of the study's own: shown without scripts,
        // remote loading or navigation.
        sHelpTxt = named(new VXhtmlView(probFm), "sHelpTxt");
        sHelpTxt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        sHelpTxt->setFocusPolicy(Qt::NoFocus);
        sHelpTxt->setFrameShape(QFrame::NoFrame);
        probLyt->addWidget(sHelpTxt);
        spacerLbl = named(new QLabel(probFm), "spacerLbl");
        // Both this label and the help text expand vertically and share the height under the
        // problem codes. A hidden widget takes no space in a layout, so with the help hidden this
        // empty label keeps the codes at the top.
        spacerLbl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        probLyt->addWidget(spacerLbl);
        horizontalLayout->addWidget(probFm);
        usrFmLbl = named(new QLabel(usrFm), "usrFmLbl");
        usrFmLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        usrFmLbl->setFrameShape(QFrame::NoFrame);
        usrFmLbl->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        usrFmLbl->setMargin(0);
        usrFmLbl->setIndent(0);
        horizontalLayout->addWidget(usrFmLbl);
        verticalLayout->addWidget(usrFm);
        // Called after the contents have their layout, as QScrollArea requires in order to size
        // them properly.
        dispArea->setWidget(scrollAreaWidgetContents);
        // The form's grid has two columns and three rows: the scroll area covers rows 0 and 1 of
        // column 1, the message line takes row 2 beneath it, and the link column spans all three
        // rows of column 0.
        gridLayout->addWidget(dispArea, 0, 1, 2, 1);

        msgLbl = named(new QLabel(form), "msgLbl");
        msgLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The fixed height overrides the expanding vertical policy, so the message line stays one
        // line high and the scroll area gets the remaining height.
        msgLbl->setFixedHeight(18);
        gridLayout->addWidget(msgLbl, 2, 1);

        // The link column of the dashboard.
        dashFm = frame(form, "dashFm", QFrame::NoFrame, QFrame::Plain);
        dashFm->setMinimumWidth(160);
        dashFm->setLineWidth(1);
        // Must exist before the first call to link(), which adds its label to this layout. The
        // order of the calls below is thus the order on screen.
        verticalLayout_2 = new QVBoxLayout(dashFm);
        verticalLayout_2->setSpacing(4);
        verticalLayout_2->setContentsMargins(4, 4, 4, 4);
        // The one link that keeps the font weight it inherits; the others are set to normal
        // weight.
        dashVw = link(dashFm, "dashVw", false);
        dataVw = link(dashFm, "dataVw", true);
        faxVw = link(dashFm, "faxVw", true);
        queryVw = link(dashFm, "queryVw", true);
        rsnVw = link(dashFm, "rsnVw", true);
        listVw = link(dashFm, "listVw", true);
        statusVw = link(dashFm, "statusVw", true);
        reportVw = link(dashFm, "reportVw", true);
        batchVw = link(dashFm, "batchVw", true);
        verticalLayout_2->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        helpVw = link(dashFm, "helpVw", true);
        sHelpVw = link(dashFm, "sHelpVw", true);
        preferVw = link(dashFm, "preferVw", true);
        preferVw->setFrameShape(QFrame::NoFrame);
        passVw = link(dashFm, "passVw", true);
        // This spacer expands, unlike the 8 pixel ones, and so pushes the router, study and quit
        // links to the bottom of the column.
        verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
        routerVw = link(dashFm, "routerVw", true);
        newVw = link(dashFm, "newVw", true);
        closeVw = link(dashFm, "closeVw", true);
        verticalLayout_2->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        quitVw = link(dashFm, "quitVw", true);
        gridLayout->addWidget(dashFm, 0, 0, 3, 1);

        // The chain follows the criteria rows from top to bottom and then the buttons. The look-up
        // buttons are left out, as they do not take focus.
        setTabChain({ sidVal, pidVal, vstVal, pltVal, taskVal, updateBtn, resetBtn });
        retranslateUi(form);
    }

    // Sets the texts in the language now installed, and needs all widgets to exist. It also puts
    // back starting values: both counts become 0, the pages in use become 0, the message line
    // reads \"message\" and the site label is emptied. Calling it later, for example after a
    // change of language, means these live values must be filled in again. What the user typed in
    // the line edits is not touched.
    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(tr("Form"));
        routerLbl->setText(tr("Pages awaiting review in the Unidentified Fax Router"));
        routerVal->setText(tr("0"));
        routerVal->setToolTip(tr("Double click to launch Vessaro Router"));
        label_16->setText(tr("(includes pages for all studies)"));
        faxLbl->setText(tr("Pages awaiting review in the Study New Fax Queue"));
        faxVal->setText(tr("0"));
        faxVal->setToolTip(tr("Double click to launch Fax View"));
        useLbl->setText(tr("(includes 0 pages in use)"));
        sidLbl->setText(tr("Site"));
        pidLbl->setText(tr("Patient ID"));
        vstLbl->setText(tr("Assessment"));
        pltLbl->setText(tr("Page"));
        taskLbl->setText(tr("Task"));
        // The task line is not in this list because it takes a name and has its own tip. The tip
        // is a hint alone; no validator is set on these lines.
        for (QLineEdit *f : { sidVal, pidVal, vstVal, pltVal })
            f->setToolTip(tr("Format: #, #~#"));
        sidVal->setStatusTip(QString());
        pidVal->setStatusTip(QString());
        taskVal->setToolTip(tr("Enter task name"));
        // The ampersand makes the next letter the shortcut, here Alt+U and for the other button
        // Alt+C on most platforms. A translation needs its own ampersand to keep one.
        updateBtn->setText(tr("&Update"));
        updateBtn->setToolTip(tr("Update database status"));
        resetBtn->setText(tr("&Clear"));
        resetBtn->setToolTip(tr("Clear specifications and database status"));
        mgrFmLbl->setText(QString());
        criteriaLbl->setText(QString());
        sumTitle->setText(tr("<html><head/><body><p>Status Summary for Study Site(s)</p></body></html>"));
        sidVa2->setToolTip(tr("Format: #, #~#"));
        sidVa2->setStatusTip(QString());
        sidVa2->setPlaceholderText(tr("Your Study Sites"));
        sidLb2->setText(QString());
        sidBt2->setText(tr("..."));
        sumLbl->setText(tr("<html><head/><body><p>Double click any table cell or legend marker to fetch relevant "
                           "records. Press Ctrl+1 or select Dashboard from the View menu to return to this "
                           "view.</p></body></html>"));
        chartSp->setText(QString());
        probSb->setText(QString());
        updateBt2->setText(tr("Update"));
        spacerLbl->setText(QString());
        usrFmLbl->setText(QString());
        msgLbl->setText(tr("message"));
        dashVw->setText(tr("Dashboard"));
        dataVw->setText(tr("Data entry and review"));
        faxVw->setText(tr("New data entry from CRFs"));
        queryVw->setText(tr("Review  queries"));
        rsnVw->setText(tr("Review reasons"));
        listVw->setText(tr("Review data and metadata"));
        statusVw->setText(tr("Show database status"));
        reportVw->setText(tr("Run standard reports"));
        batchVw->setText(tr("Run batch edit checks"));
        helpVw->setText(tr("Topics"));
        sHelpVw->setText(tr("Study help"));
        preferVw->setText(tr("Preferences"));
        passVw->setText(tr("Change password"));
        routerVw->setText(tr("Open Vessaro router"));
        newVw->setText(tr("Open new study"));
        closeVw->setText(tr("Close current study"));
        quitVw->setText(tr("Quit Ostrella"));
        for (QToolButton *b : { sidBtn, pidBtn, vstBtn, pltBtn, taskBtn })
            b->setText(tr("..."));
    }

private:
    // The class is not a QObject, so it has no inherited tr. The context string is part of the key
    // by which translations are found; with another name the texts would fall back to the source
    // strings.
    static QString tr(const char *text) { return QCoreApplication::translate("StatusForm", text); }
    // Returns the pointer with its own type, so creating, naming and storing a widget fits in one
    // statement. The names given match the member names, which lets style sheets and findChild
    // address the widgets.
    template <typename T> static T *named(T *w, const char *name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    static QFrame *frame(QWidget *parent, const char *name, QFrame::Shape shape, QFrame::Shadow shadow)
    {
        auto *f = named(new QFrame(parent), name);
        f->setFrameShape(shape);
        f->setFrameShadow(shadow);
        // A size of 0 sets no minimum of the frame's own, so callers that need one must set it
        // after this returns.
        f->setMinimumSize(0, 0);
        return f;
    }
    static QLabel *countLabel(QWidget *parent, const char *name)
    {
        auto *l = named(new QLabel(parent), name);
        l->setMinimumSize(60, 22);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    static QLabel *rowLabel(QWidget *parent, const char *name)
    {
        auto *l = named(new QLabel(parent), name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    }
    // Expands sideways but keeps its height, so the criteria lines follow the width of their grid
    // column.
    static QLineEdit *field(QWidget *parent, const char *name)
    {
        auto *f = named(new QLineEdit(parent), name);
        f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        f->setMinimumHeight(22);
        f->setFocusPolicy(Qt::StrongFocus);
        return f;
    }
    static QToolButton *lookButton(QWidget *parent, const char *name)
    {
        auto *b = named(new QToolButton(parent), name);
        b->setFixedSize(22, 22);
        // A click on the button leaves the focus where it was, usually in the line beside it, and
        // Tab skips the button.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    // One row of the criteria: the label, the line and the button that
    // looks its values up.
    static void lookRow(QWidget *parent, QGridLayout *grid, int row, QLabel *&lbl, const char *lblName, QLineEdit *&val,
        const char *valName, QToolButton *&btn, const char *btnName)
    {
        // The three pointers come in by reference, so these assignments fill the members of the
        // form directly. The row number must be free in the grid: two widgets put in one cell
        // would lie on top of each other.
        lbl = rowLabel(parent, lblName);
        val = field(parent, valName);
        btn = lookButton(parent, btnName);
        grid->addWidget(lbl, row, 0);
        grid->addWidget(val, row, 1);
        grid->addWidget(btn, row, 2);
    }
    // Not static like the other helpers, since it appends the label to verticalLayout_2 itself.
    // The caller must not add the label to a layout again.
    QLabel *link(QWidget *parent, const char *name, bool normalWeight)
    {
        auto *l = named(new QLabel(parent), name);
        l->setMinimumHeight(30);
        l->setMargin(4);
        l->setIndent(0);
        if (normalWeight) {
            // Works on a copy of the label's current font, so family and size stay as inherited
            // and just the weight changes.
            QFont f = l->font();
            f.setWeight(QFont::Normal);
            l->setFont(f);
        }
        verticalLayout_2->addWidget(l);
        return l;
    }
};

} // namespace Ui
