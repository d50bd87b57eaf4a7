// The widgets, layout and texts of the query and reason search window.

#include "lists/gui/FindMetaForm.h"

#include <QMetaObject>

namespace {

// The object name is what connectSlotsByName at the end of setupUi matches, so a slot such as
// on_findBtn_clicked is bound only while the string given here stays "findBtn". The compiler
// doesn't check these strings.
void name(QObject *object, const char *objectName)
{
    object->setObjectName(QString::fromLatin1(objectName));
}

// The label comes back without text and in no layout; the caller places it, and retranslateUi
// fills it in.
QLabel *rowLabel(QWidget *parent, const char *objectName)
{
    auto *l = new QLabel(parent);
    name(l, objectName);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->setMinimumSize(0, 0);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The horizontal policy decides who gets spare width: Expanding lets one editor fill its row,
// Preferred lets the date and user editors of one row share it. The minimum height of 22 matches
// the lookup buttons beside the editors.
QLineEdit *listEdit(QWidget *parent, const char *objectName, QSizePolicy::Policy horizontal)
{
    auto *e = new QLineEdit(parent);
    name(e, objectName);
    e->setSizePolicy(horizontal, QSizePolicy::Preferred);
    e->setMinimumHeight(22);
    return e;
}

// Equal minimum and maximum sizes pin the button to 22 by 22. NoFocus keeps it out of the tab
// chain and leaves the keyboard focus in the editor when it is clicked.
QToolButton *lookButton(QWidget *parent, const char *objectName, bool autoRaiseOff)
{
    auto *b = new QToolButton(parent);
    name(b, objectName);
    if (autoRaiseOff) {
        b->setEnabled(true);
        b->setAutoRaise(false);
    }
    b->setMinimumSize(22, 22);
    b->setMaximumSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// With a parent the layout installs itself on that widget. Without one it belongs to nobody until
// the caller passes it to addLayout, so each such call needs a matching addLayout later. The
// callers that give a parent also ask for no margins, since a layout set directly on a widget
// would otherwise take the style's margins.
QHBoxLayout *hbox(const char *objectName, int spacing, bool noMargins = false, QWidget *parent = nullptr)
{
    auto *h = parent ? new QHBoxLayout(parent) : new QHBoxLayout();
    name(h, objectName);
    h->setSpacing(spacing);
    if (noMargins)
        h->setContentsMargins(0, 0, 0, 0);
    return h;
}

// A column layout in parent: with a spacing and no margins, or, for a
// spacing below 0, the style's spacing and margins of 4.
QVBoxLayout *vbox(QWidget *parent, const char *objectName, int spacing)
{
    auto *v = new QVBoxLayout(parent);
    name(v, objectName);
    // For example, the direction and filter groups pass -1 and get margins of 4 with the style's
    // own spacing, while critFm passes 8 and gets gaps of 8 with no margins.
    if (spacing < 0) {
        v->setContentsMargins(4, 4, 4, 4);
        return v;
    }
    v->setSpacing(spacing);
    v->setContentsMargins(0, 0, 0, 0);
    return v;
}

// NoFrame draws nothing, so these frames only group widgets. The shadow value is stored, but shows
// only if a frame shape is set later.
QFrame *plainFrame(QWidget *parent, const char *objectName, QFrame::Shadow shadow = QFrame::Plain)
{
    auto *f = new QFrame(parent);
    name(f, objectName);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(shadow);
    return f;
}

// The focus policy is set explicitly because the style chooses a button's default; StrongFocus
// accepts both Tab and click.
QCheckBox *check(QWidget *parent, const char *objectName, QSizePolicy::Policy horizontal = QSizePolicy::Preferred)
{
    auto *c = new QCheckBox(parent);
    name(c, objectName);
    c->setSizePolicy(horizontal, QSizePolicy::Fixed);
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

// The labels of a box share one grid column, so a single wide label holds the whole column at 60
// or more. One label in each box is wide: uinN, trfN and snrN. The column then keeps its width
// when a count grows from "0" to a few digits.
QLabel *countLabel(QWidget *parent, const char *objectName, bool wide = false)
{
    auto *l = new QLabel(parent);
    name(l, objectName);
    l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    if (wide)
        l->setMinimumWidth(60);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QGridLayout *countGrid(QGroupBox *box, const char *objectName)
{
    auto *g = new QGridLayout(box);
    name(g, objectName);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    g->setContentsMargins(4, 2, 4, 2);
    return g;
}

// A push button in a QDialog is auto-default unless told otherwise, and Enter in a line edit would
// then press one of them. Turning this off keeps Enter from starting a search, a save or a reset.
QPushButton *barButton(QWidget *parent, const char *objectName, bool fixedHeight)
{
    auto *b = new QPushButton(parent);
    name(b, objectName);
    if (fixedHeight)
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setMinimumWidth(88);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    return b;
}

// Fixed keeps a box at the height of its content; Expanding, used for probBox, makes it take the
// height left over in the column.
QGroupBox *statBox(QWidget *parent, const char *objectName, QSizePolicy::Policy vertical)
{
    auto *g = new QGroupBox(parent);
    name(g, objectName);
    g->setSizePolicy(QSizePolicy::Preferred, vertical);
    return g;
}

} // namespace

// Builds from the outside in: criteria column, statistics column, button bar, then tab order,
// texts and slot connections. Run it once per dialog, before any member is used, because it
// assigns the pointers without looking at their old values. Widgets get a parent within the
// dialog's tree, and so are deleted with it.
void Ui_FindMeta::setupUi(QDialog *FindMeta)
{
    // A name the caller has already given the dialog is kept.
    if (FindMeta->objectName().isEmpty())
        FindMeta->setObjectName(QStringLiteral("FindMeta"));
    // The starting size has to lie within the two limits below: 647 is between 580 and 1280, and
    // 706 between 630 and 960.
    FindMeta->resize(647, 706);
    FindMeta->setMinimumSize(580, 630);
    FindMeta->setMaximumSize(1280, 960);
    FindMeta->setSizeIncrement(0, 0);

    // The outer grid has two rows: row 0 takes the two columns side by side, row 1 the button bar.
    gridLayout_2 = new QGridLayout(FindMeta);
    name(gridLayout_2, "gridLayout_2");
    gridLayout_2->setSpacing(4);
    gridLayout_2->setContentsMargins(8, 8, 8, 8);
    // Has no parent until it is added to gridLayout_2, after both columns have been put in.
    horizontalLayout = hbox("horizontalLayout", 6);

    // The criteria column.
    critFm = plainFrame(FindMeta, "critFm", QFrame::Raised);
    // Stacks, from the top, the criteria group, the program group, the multiple-query group,
    // miscFm and the message label. The order of the addWidget calls below is the order on screen.
    verticalLayout_3 = vbox(critFm, "verticalLayout_3", 8);
    selBox = new QGroupBox(critFm);
    name(selBox, "selBox");
    selBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout = new QGridLayout(selBox);
    name(gridLayout, "gridLayout");
    gridLayout->setSpacing(2);
    gridLayout->setContentsMargins(8, 8, 8, 8);

    staLbl = rowLabel(selBox, "staLbl");
    gridLayout->addWidget(staLbl, 0, 0);
    // The frame lets three check boxes share one grid cell, so column 1 need not be split for this
    // row alone.
    staFm = plainFrame(selBox, "staFm");
    hboxLayout = hbox("hboxLayout", 10, true, staFm);
    aprvCk = new QCheckBox(staFm);
    name(aprvCk, "aprvCk");
    aprvCk->setFocusPolicy(Qt::StrongFocus);
    hboxLayout->addWidget(aprvCk);
    rjctCk = new QCheckBox(staFm);
    name(rjctCk, "rjctCk");
    rjctCk->setFocusPolicy(Qt::StrongFocus);
    hboxLayout->addWidget(rjctCk);
    // Expanding makes this last box absorb the spare width, so the first two stay together at the
    // left.
    pendCk = check(staFm, "pendCk", QSizePolicy::Expanding);
    hboxLayout->addWidget(pendCk);
    gridLayout->addWidget(staFm, 0, 1);

    // A criterion row: its label, then its editor and lookup button; a row
    // below 0 is placed later.
    auto lookupRow
        = [&](int row, QLabel *&label, const char *labelName, QHBoxLayout *&box, const char *boxName, int spacing,
              QLineEdit *&edit, const char *editName, QToolButton *&button, const char *buttonName, bool autoRaiseOff) {
              // The pointers come in by reference, so each call fills the form's own members, not
              // copies. The editor and the button are children of selBox from the start; the
              // layout only positions them.
              label = rowLabel(selBox, labelName);
              if (row >= 0)
                  gridLayout->addWidget(label, row, 0);
              box = hbox(boxName, spacing);
              edit = listEdit(selBox, editName, QSizePolicy::Expanding);
              box->addWidget(edit);
              button = lookButton(selBox, buttonName, autoRaiseOff);
              box->addWidget(button);
              if (row >= 0)
                  gridLayout->addLayout(box, row, 1);
          };
    lookupRow(1, sidLbl, "sidLbl", hboxLayout1, "hboxLayout1", 1, sidVal, "sidVal", siteBtn, "siteBtn", true);

    // This row has a third widget between the editor and the button, so it is built step by step
    // and not through lookupRow.
    pidLbl = rowLabel(selBox, "pidLbl");
    gridLayout->addWidget(pidLbl, 2, 0);
    hboxLayout2 = hbox("hboxLayout2", 2);
    pidVal = listEdit(selBox, "pidVal", QSizePolicy::Expanding);
    hboxLayout2->addWidget(pidVal);
    // Fixed at 22 by 22 like the button next to it, so the row keeps its geometry whether the
    // label is empty or shows something.
    criteriaLbl = new QLabel(selBox);
    name(criteriaLbl, "criteriaLbl");
    criteriaLbl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    criteriaLbl->setMinimumSize(22, 22);
    criteriaLbl->setMaximumSize(22, 22);
    criteriaLbl->setFrameShape(QFrame::NoFrame);
    criteriaLbl->setFrameShadow(QFrame::Sunken);
    criteriaLbl->setAlignment(Qt::AlignCenter);
    hboxLayout2->addWidget(criteriaLbl);
    pidBtn = lookButton(selBox, "pidBtn", false);
    hboxLayout2->addWidget(pidBtn);
    gridLayout->addLayout(hboxLayout2, 2, 1);

    // Expression: made here, placed in the last row below.
    lookupRow(-1, label_3a, "label_3a", hboxLayout3, "hboxLayout3", 1, expVal, "expVal", expBtn, "expBtn", true);
    // The first argument is the grid row and has to be unique in the grid. Rows 0 to 2 are taken
    // above, 3 to 6 here, 7 to 9 by the dates, 10 and 11 by the reason texts, and 12 by the
    // expression.
    lookupRow(3, label_3, "label_3", hboxLayout4, "hboxLayout4", 1, vstVal, "vstVal", visitBtn, "visitBtn", true);
    lookupRow(4, label_4, "label_4", hboxLayout5, "hboxLayout5", 1, pltVal, "pltVal", plateBtn, "plateBtn", false);
    lookupRow(5, fldLbl, "fldLbl", hboxLayout6, "hboxLayout6", 2, fldVal, "fldVal", fldBtn, "fldBtn", true);
    fldVal->setFocusPolicy(Qt::StrongFocus);
    lookupRow(6, label_5, "label_5", hboxLayout7, "hboxLayout7", 2, lvlVal, "lvlVal", lvlBtn, "lvlBtn", false);

    // A date range, "By" and the users.
    auto dateRow = [&](int row, QLabel *&label, const char *labelName, QHBoxLayout *&box, const char *boxName,
                       QLineEdit *&dates, const char *datesName, QFrame *&byFm, const char *byFmName,
                       QHBoxLayout *&byBox, const char *byBoxName, QLabel *&byLabel, const char *byLabelName,
                       QLineEdit *&users, const char *usersName, QSpacerItem *&spacer) {
        label = rowLabel(selBox, labelName);
        gridLayout->addWidget(label, row, 0);
        box = hbox(boxName, 2);
        dates = listEdit(selBox, datesName, QSizePolicy::Preferred);
        box->addWidget(dates);
        // The "By" label and the users editor are children of this frame, so hiding or disabling
        // the frame acts on both at once.
        byFm = plainFrame(selBox, byFmName);
        byBox = hbox(byBoxName, 2, true, byFm);
        byLabel = new QLabel(byFm);
        name(byLabel, byLabelName);
        byLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        byBox->addWidget(byLabel);
        users = listEdit(byFm, usersName, QSizePolicy::Preferred);
        byBox->addWidget(users);
        box->addWidget(byFm);
        // A fixed width of 22 stands where the other rows have their lookup button, so the editors
        // end near the same right edge.
        spacer = new QSpacerItem(22, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        box->addItem(spacer);
        gridLayout->addLayout(box, row, 1);
    };
    dateRow(7, crtLbl, "crtLbl", hboxLayout8, "hboxLayout8", crtVal, "crtVal", crtByFm, "crtByFm", hboxLayout9,
        "hboxLayout9", label_8, "label_8", crtBy, "crtBy", spacerItem);
    dateRow(8, mdfLbl, "mdfLbl", hboxLayout10, "hboxLayout10", mdfVal, "mdfVal", mdfByFm, "mdfByFm", hboxLayout11,
        "hboxLayout11", label_6, "label_6", mdfBy, "mdfBy", spacerItem1);
    dateRow(9, resLbl, "resLbl", hboxLayout12, "hboxLayout12", resVal, "resVal", resByFm, "resByFm", hboxLayout13,
        "hboxLayout13", label_2, "label_2", resBy, "resBy", spacerItem2);

    auto textRow
        = [&](int row, QLabel *&label, const char *labelName, QFrame *&fm, const char *fmName, QHBoxLayout *&box,
              const char *boxName, QLineEdit *&edit, const char *editName, QSpacerItem *&spacer) {
              // Unlike in lookupRow, the editor is a child of its own frame, and the frame is what
              // goes into the grid. Hiding that frame leaves the label in column 0 visible, so the
              // two have to be handled together.
              label = rowLabel(selBox, labelName);
              gridLayout->addWidget(label, row, 0);
              fm = plainFrame(selBox, fmName);
              box = hbox(boxName, 2, true, fm);
              edit = listEdit(fm, editName, QSizePolicy::Expanding);
              edit->setFocusPolicy(Qt::StrongFocus);
              box->addWidget(edit);
              spacer = new QSpacerItem(22, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
              box->addItem(spacer);
              gridLayout->addWidget(fm, row, 1);
          };
    textRow(
        10, rcodeLbl, "rcodeLbl", rcodeFm, "rcodeFm", hboxLayout14, "hboxLayout14", rcodeVal, "rcodeVal", spacerItem3);
    textRow(
        11, rtextLbl, "rtextLbl", rtextFm, "rtextFm", hboxLayout15, "hboxLayout15", rtextVal, "rtextVal", spacerItem4);
    // Completes the row made with -1 above. Without these two calls the label, editor and button
    // would belong to no placed layout and stay at the top left corner of selBox.
    gridLayout->addWidget(label_3a, 12, 0);
    gridLayout->addLayout(hboxLayout3, 12, 1);
    verticalLayout_3->addWidget(selBox);

    // A group around one control: the program name, and the multiple-query test.
    auto oneControlBox = [&](const char *boxName, bool checkable, QGridLayout *&grid, const char *gridName) {
        // Adds the new group to the column at once, so the order of the calls sets the order on
        // screen. The grid is returned through the reference and the group as the result; the
        // caller then puts its one control into cell 0, 0.
        auto *box = new QGroupBox(critFm);
        name(box, boxName);
        box->setMinimumHeight(55);
        box->setFocusPolicy(Qt::NoFocus);
        box->setCheckable(checkable);
        grid = new QGridLayout(box);
        name(grid, gridName);
        grid->setSpacing(2);
        grid->setContentsMargins(4, 4, 4, 4);
        verticalLayout_3->addWidget(box);
        return box;
    };
    // A checkable group box starts out checked and disables its children while unchecked. progVal
    // can therefore be edited at first, and keeps its text when the group is switched off.
    progBox = oneControlBox("progBox", true, gridLayout_22, "gridLayout_22");
    progVal = new QLineEdit(progBox);
    name(progVal, "progVal");
    progVal->setMinimumHeight(22);
    progVal->setFocusPolicy(Qt::StrongFocus);
    gridLayout_22->addWidget(progVal, 0, 0);
    mqcBox = oneControlBox("mqcBox", false, gridLayout_23, "gridLayout_23");
    mqcCk = new QCheckBox(mqcBox);
    name(mqcCk, "mqcCk");
    mqcCk->setFocusPolicy(Qt::StrongFocus);
    gridLayout_23->addWidget(mqcCk, 0, 0);

    miscFm = plainFrame(critFm, "miscFm", QFrame::Raised);
    verticalLayout_4 = vbox(miscFm, "verticalLayout_4", 8);
    groupBox_3 = new QGroupBox(miscFm);
    name(groupBox_3, "groupBox_3");
    groupBox_3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupBox_3->setMinimumSize(16, 16);
    // 16777215 is Qt's largest widget size, so only the width is limited here, to 150.
    groupBox_3->setMaximumSize(150, 16777215);
    vboxLayout = vbox(groupBox_3, "vboxLayout", -1);
    // Auto-exclusive buttons exclude each other only among siblings. Both buttons are children of
    // groupBox_3, so checking one clears the other; moving one to another parent would break the
    // pair.
    auto radio = [&](const char *objectName) {
        auto *r = new QRadioButton(groupBox_3);
        name(r, objectName);
        r->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        r->setMouseTracking(true);
        r->setFocusPolicy(Qt::StrongFocus);
        r->setAutoExclusive(true);
        vboxLayout->addWidget(r);
        return r;
    };
    upChk = radio("upChk");
    downChk = radio("downChk");
    // Gives the direction a defined start value; without it neither button would be checked.
    downChk->setChecked(true);
    verticalLayout_4->addWidget(groupBox_3);
    filterFm = plainFrame(miscFm, "filterFm", QFrame::Sunken);
    filterFm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    filterFm->setMaximumSize(150, 16777215);
    vboxLayout1 = vbox(filterFm, "vboxLayout1", -1);
    caseChk = new QCheckBox(filterFm);
    name(caseChk, "caseChk");
    caseChk->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    caseChk->setMinimumSize(0, 0);
    caseChk->setFocusPolicy(Qt::StrongFocus);
    vboxLayout1->addWidget(caseChk);
    filterCk = check(filterFm, "filterCk", QSizePolicy::Minimum);
    vboxLayout1->addWidget(filterCk);
    verticalLayout_4->addWidget(filterFm);
    frame = plainFrame(miscFm, "frame", QFrame::Raised);
    frame->setMinimumSize(16, 32);
    frame->setMaximumSize(216, 16777215);
    hboxLayout16 = hbox("hboxLayout16", 4, true, frame);
    newTaskBtn = new QPushButton(frame);
    name(newTaskBtn, "newTaskBtn");
    addTaskBtn = new QPushButton(frame);
    name(addTaskBtn, "addTaskBtn");
    // Auto-default is off here too, so Enter in an editor presses neither task button.
    for (QPushButton *b : { newTaskBtn, addTaskBtn }) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(false);
        hboxLayout16->addWidget(b);
    }
    verticalLayout_4->addWidget(frame);
    verticalLayout_3->addWidget(miscFm);

    // Expanding in height, the label takes what is left below the groups, and its text sits at the
    // bottom. Word wrap lets a long message grow in height and not widen the column.
    mesgLbl = new QLabel(critFm);
    name(mesgLbl, "mesgLbl");
    mesgLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mesgLbl->setFrameShape(QFrame::NoFrame);
    mesgLbl->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    mesgLbl->setWordWrap(true);
    verticalLayout_3->addWidget(mesgLbl);
    horizontalLayout->addWidget(critFm);

    // The statistics column.
    frame_3 = plainFrame(FindMeta, "frame_3", QFrame::Raised);
    verticalLayout_2 = vbox(frame_3, "verticalLayout_2", 8);

    // In each of the count boxes, column 0 holds the check box and column 1 its number.
    useBox = statBox(frame_3, "useBox", QSizePolicy::Fixed);
    gridLayout1 = countGrid(useBox, "gridLayout1");
    uexCk = check(useBox, "uexCk");
    gridLayout1->addWidget(uexCk, 0, 0);
    uexN = countLabel(useBox, "uexN");
    gridLayout1->addWidget(uexN, 0, 1);
    uinCk = check(useBox, "uinCk");
    gridLayout1->addWidget(uinCk, 1, 0);
    uinN = countLabel(useBox, "uinN", true);
    gridLayout1->addWidget(uinN, 1, 1);
    verticalLayout_2->addWidget(useBox);

    typeBox = statBox(frame_3, "typeBox", QSizePolicy::Fixed);
    gridLayout2 = countGrid(typeBox, "gridLayout2");
    // The grid coordinates decide the place, not the order of creation: trfN and trfCk are made
    // first but stand in row 1, below the tqa pair in row 0.
    trfN = countLabel(typeBox, "trfN", true);
    gridLayout2->addWidget(trfN, 1, 1);
    trfCk = check(typeBox, "trfCk");
    gridLayout2->addWidget(trfCk, 1, 0);
    tqaN = countLabel(typeBox, "tqaN");
    gridLayout2->addWidget(tqaN, 0, 1);
    tqaCk = check(typeBox, "tqaCk");
    gridLayout2->addWidget(tqaCk, 0, 0);
    verticalLayout_2->addWidget(typeBox);

    statusBox = statBox(frame_3, "statusBox", QSizePolicy::Fixed);
    gridLayout3 = countGrid(statusBox, "gridLayout3");
    // For example, the call with row 4 puts snrCk in cell 4, 0 and snrN in cell 4, 1, with a
    // minimum width of 60 that holds for the whole column.
    auto statusRow = [&](int row, QCheckBox *&box, const char *boxName, QLabel *&count, const char *countName,
                         QSizePolicy::Policy horizontal, bool wide) {
        box = check(statusBox, boxName, horizontal);
        gridLayout3->addWidget(box, row, 0);
        count = countLabel(statusBox, countName, wide);
        gridLayout3->addWidget(count, row, 1);
    };
    statusRow(0, snewCk, "snewCk", snewN, "snewN", QSizePolicy::Preferred, false);
    statusRow(1, snsCk, "snsCk", snsN, "snsN", QSizePolicy::Preferred, false);
    statusRow(2, sseCk, "sseCk", sseN, "sseN", QSizePolicy::Preferred, false);
    // Minimum makes the size hint a lower bound for this check box and the next, which carry the
    // two longest texts of the group.
    statusRow(3, snaCk, "snaCk", snaN, "snaN", QSizePolicy::Minimum, false);
    statusRow(4, snrCk, "snrCk", snrN, "snrN", QSizePolicy::Minimum, true);
    statusRow(5, scoCk, "scoCk", scoN, "scoN", QSizePolicy::Preferred, false);
    statusRow(6, speCk, "speCk", speN, "speN", QSizePolicy::Preferred, false);
    verticalLayout_2->addWidget(statusBox);

    // The three boxes above are fixed in height, so this one gets all the extra height when the
    // window grows.
    probBox = statBox(frame_3, "probBox", QSizePolicy::Expanding);
    vboxLayout2 = vbox(probBox, "vboxLayout2", 1);
    probView = new QcProbView(probBox);
    name(probView, "probView");
    probView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    probView->setMinimumHeight(50);
    probView->setFocusPolicy(Qt::StrongFocus);
    probView->setAutoFillBackground(false);
    vboxLayout2->addWidget(probView);
    hboxLayout17 = hbox("hboxLayout17", 1);
    // Appends to hboxLayout17, so the first call makes the left button. The minimum and maximum
    // height of 20 fix the height, while the width stays free and is shared by the two.
    auto selectButton = [&](const char *objectName) {
        auto *b = new QToolButton(probBox);
        name(b, objectName);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumHeight(20);
        b->setMaximumSize(16777215, 20);
        b->setFocusPolicy(Qt::StrongFocus);
        hboxLayout17->addWidget(b);
        return b;
    };
    selBtn = selectButton("selBtn");
    deselBtn = selectButton("deselBtn");
    vboxLayout2->addLayout(hboxLayout17);
    verticalLayout_2->addWidget(probBox);
    horizontalLayout->addWidget(frame_3);
    // Only here does horizontalLayout, with both columns in it, become part of the dialog's
    // layout.
    gridLayout_2->addLayout(horizontalLayout, 0, 0);

    // The button bar.
    btnFm = plainFrame(FindMeta, "btnFm", QFrame::Raised);
    verticalLayout = vbox(btnFm, "verticalLayout", 4);
    line = new QFrame(btnFm);
    name(line, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);
    hboxLayout18 = hbox("hboxLayout18", 8);
    findBtn = barButton(btnFm, "findBtn", true);
    hboxLayout18->addWidget(findBtn);
    saveBtn = barButton(btnFm, "saveBtn", false);
    hboxLayout18->addWidget(saveBtn);
    printBtn = barButton(btnFm, "printBtn", false);
    hboxLayout18->addWidget(printBtn);
    // The only expanding item of the bar: it pushes Find, Save and Print to the left and Update,
    // Reset and Done to the right.
    spacerItem5 = new QSpacerItem(2, 16, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout18->addItem(spacerItem5);
    updateBtn = barButton(btnFm, "updateBtn", true);
    hboxLayout18->addWidget(updateBtn);
    resetBtn = barButton(btnFm, "resetBtn", false);
    hboxLayout18->addWidget(resetBtn);
    cancelBtn = barButton(btnFm, "cancelBtn", true);
    hboxLayout18->addWidget(cancelBtn);
    verticalLayout->addLayout(hboxLayout18);
    gridLayout_2->addWidget(btnFm, 1, 0);

    // The list copies the pointers, so it has to stand after the last widget is made. The order
    // leaves the criteria column after mqcCk, runs through the statistics, and returns for the
    // direction and filter controls before the button bar.
    const QList<QWidget *> order { aprvCk, rjctCk, pendCk, sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal,
        crtBy, mdfVal, mdfBy, resVal, resBy, rcodeVal, rtextVal, expVal, progVal, mqcCk, uexCk, uinCk, tqaCk, trfCk,
        snewCk, snsCk, sseCk, snaCk, snrCk, scoCk, speCk, probView, selBtn, deselBtn, upChk, downChk, caseChk, filterCk,
        findBtn, saveBtn, printBtn, updateBtn, resetBtn, cancelBtn };
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back to form one chain: 44 entries give 43 calls. A new control has to be entered in the
    // list at its place.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));

    // Has to follow the building of the widgets, because it dereferences their pointers.
    retranslateUi(FindMeta);
    // Looks through the dialog's existing children by object name and connects slots of the form
    // on_name_signal declared in the dialog's class. A widget made or named after this call would
    // not be connected.
    QMetaObject::connectSlotsByName(FindMeta);
}

// May run again, for instance after a language change, but not before setupUi. It also resets what
// the window shows at run time: the counts go back to "0", and mesgLbl and criteriaLbl are
// emptied, so the caller has to fill them again. Entered criteria and check states are kept.
void Ui_FindMeta::retranslateUi(QDialog *FindMeta)
{
    // The context and the English text together are the key to a translation. Changing either one,
    // even by a space, makes the lookup fall back to the English text.
    auto tr = [](const char *text) { return QCoreApplication::translate("FindMeta", text); };
    FindMeta->setWindowTitle(tr("Ostrella - Search Field"));
    selBox->setTitle(tr("Search"));
    staLbl->setText(tr("Status"));
    // The trailing spaces here and in the next text belong to the key.
    aprvCk->setText(tr("approved "));
    rjctCk->setText(tr("rejected  "));
    pendCk->setText(tr("pending"));
    // These formats are shown as tooltips only; the form sets no validator, so the editors accept
    // other input as well. An entry such as 3, 7~9 fits the first pattern.
    const QString numbers = tr("Format: #, #~#");
    const QString dates = tr("Format: yy/mm/dd, yy/mm/dd~yy/mm/dd");
    const QString users = tr("Format: user1, user2");
    // A criterion row's label, its editor's format and its lookup button.
    auto lookupTexts = [&](QLabel *label, const char *text, QLineEdit *edit, const QString &format, QToolButton *button,
                           const char *lookup) {
        // The label and the lookup tooltip arrive as plain text and are translated here, while the
        // format arrives already translated because several rows share it.
        label->setText(tr(text));
        edit->setToolTip(format);
        button->setText(tr("..."));
        button->setToolTip(tr(lookup));
    };
    lookupTexts(sidLbl, "Site", sidVal, numbers, siteBtn, "Sites lookup");
    lookupTexts(pidLbl, "Patient ID", pidVal, numbers, pidBtn, "Lookup patients");
    criteriaLbl->setText(QString());
    lookupTexts(label_3a, "Expression", expVal, tr("Enter expression"), expBtn, "Expression editor");
    lookupTexts(label_3, "Assessment", vstVal, numbers, visitBtn, "Assessments lookup");
    lookupTexts(label_4, "Page", pltVal, numbers, plateBtn, "Pages lookup");
    lookupTexts(fldLbl, "Field", fldVal, numbers, fldBtn, "Field lookup");
    lookupTexts(label_5, "Level", lvlVal, numbers, lvlBtn, "Lookup levels");
    // A date row's label and format, and its users' "By".
    auto dateTexts = [&](QLabel *label, const char *text, QLineEdit *edit, QLabel *byLabel, QLineEdit *byUsers) {
        label->setText(tr(text));
        edit->setToolTip(dates);
        byLabel->setText(tr("By"));
        byUsers->setToolTip(users);
    };
    dateTexts(crtLbl, "Creation", crtVal, label_8, crtBy);
    dateTexts(mdfLbl, "Modification", mdfVal, label_6, mdfBy);
    dateTexts(resLbl, "Resolution", resVal, label_2, resBy);
    rcodeLbl->setText(tr("Reason Code"));
    // An empty string means that no tooltip appears.
    rcodeVal->setToolTip(QString());
    rtextLbl->setText(tr("Reason Text"));
    rtextVal->setToolTip(QString());
    progBox->setTitle(tr("By Program"));
    mqcBox->setTitle(tr("Search Multiple QCs"));
    mqcCk->setText(tr("Fields contain two or more QCs"));
    groupBox_3->setTitle(tr("Direction"));
    upChk->setText(tr("Up"));
    downChk->setText(tr("Down"));
    caseChk->setText(tr("Match case"));
    filterCk->setText(tr("Filter"));
    // The ampersand makes the next letter the Alt shortcut. N and A here and F, S, P, U, R and D
    // in the button bar are all different; a letter used twice would make the shortcut ambiguous.
    newTaskBtn->setText(tr("&New Task"));
    newTaskBtn->setToolTip(tr("Create new task set"));
    addTaskBtn->setText(tr("&Add to Task"));
    addTaskBtn->setToolTip(tr("Add to existing task set"));
    mesgLbl->setText(QString());
    useBox->setTitle(tr("Usage"));
    uexCk->setText(tr("external"));
    uinCk->setText(tr("internal"));
    typeBox->setTitle(tr("Type"));
    tqaCk->setText(tr("clarification "));
    trfCk->setText(tr("correction"));
    statusBox->setTitle(tr("Status"));
    snewCk->setText(tr("new, not in report"));
    snsCk->setText(tr("in report, not sent"));
    sseCk->setText(tr("in report, sent"));
    snaCk->setText(tr("resolved, not available"));
    snrCk->setText(tr("resolved, not relevant"));
    scoCk->setText(tr("resolved, corrected"));
    speCk->setText(tr("pending"));
    // Eleven counts start from zero; a new count label has to be added to this list, or it stays
    // blank until it is first set.
    for (QLabel *count : { uexN, uinN, tqaN, trfN, snewN, snsN, sseN, snaN, snrN, scoN, speN })
        count->setText(tr("0"));
    probBox->setTitle(tr("Problem"));
    selBtn->setText(tr("Select All"));
    deselBtn->setText(tr("Deselect All"));
    findBtn->setText(tr("&Find"));
    findBtn->setToolTip(tr("Build record set for current specification"));
    saveBtn->setText(tr("&Save"));
    saveBtn->setToolTip(tr("Save query status"));
    printBtn->setText(tr("&Print"));
    printBtn->setToolTip(tr("Print query status"));
    updateBtn->setText(tr("&Update"));
    updateBtn->setToolTip(tr("Update query statistics"));
    resetBtn->setText(tr("&Reset"));
    resetBtn->setToolTip(tr("Reset meta data table and clear search criteria"));
    // The button reads "Done" while its object name remains cancelBtn, and the slot's name follows
    // the object name.
    cancelBtn->setText(tr("&Done"));
}
