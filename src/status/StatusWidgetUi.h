/*
 * Builds the widget tree of the form and stacks its sections in a one-column outer grid: tables in
 * row 0, graph options and graphs in rows 2 and 3, users in rows 5 and 6, lines in rows 1 and 4,
 * and a stretching gap in row 7. setupUi creates and places the children through the static
 * helpers at the end of the class, then calls retranslateUi, which holds the visible texts. The
 * member pointers have no value until setupUi has run, so nothing may read them earlier. No
 * signals are connected here; that is left to the user of the form.
 */
#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace Ui {

// The form of the Status view widget: the count tables with their level
// column, the graphs with their options and the study users, each section
// with a show and a hide button.
class StatusWidget
{
public:
    // The pointers own nothing: the widgets belong to their Qt parent and go when it is destroyed,
    // so they must not be deleted through a copy of this class.
    QGridLayout *gridLayout;
    QHBoxLayout *hboxLayout;
    QGridLayout *gridLayout1;
    QHBoxLayout *hboxLayout1;
    QToolButton *table_s;
    QToolButton *table_h;
    QLabel *tbl_spacer;
    QLabel *dataLbl;
    QLabel *qcLbl;
    QLabel *rsnLbl;
    QVBoxLayout *vboxLayout;
    QFrame *levelFm;
    QVBoxLayout *vboxLayout1;
    QLabel *lvlLbl;
    QLabel *lvl0;
    QLabel *lvl1;
    QLabel *lvl2;
    QLabel *lvl3;
    QLabel *lvl4;
    QLabel *lvl5;
    QLabel *lvl6;
    QLabel *lvl7;
    QLabel *lvlTotal;
    QLabel *lvl_spacer;
    QTableWidget *dataTable;
    QTableWidget *qcTable;
    QTableWidget *rsnTable;
    QFrame *line_2;
    QHBoxLayout *hboxLayout2;
    QHBoxLayout *hboxLayout3;
    QToolButton *chart_s;
    QToolButton *chart_h;
    QFrame *graphFm;
    QHBoxLayout *hboxLayout4;
    QLabel *graph_by;
    QRadioButton *levelCk;
    QRadioButton *statusCk;
    QFrame *typeFm;
    QHBoxLayout *hboxLayout5;
    QLabel *graph_tp;
    QRadioButton *barCk;
    QRadioButton *pieCk;
    QHBoxLayout *hboxLayout6;
    QFrame *chartFm;
    QFrame *dataChartFm;
    QFrame *qcChartFm;
    QFrame *rsnChartFm;
    QFrame *line;
    QHBoxLayout *hboxLayout7;
    QHBoxLayout *hboxLayout8;
    QToolButton *user_s;
    QToolButton *user_h;
    QLabel *label;
    QHBoxLayout *hboxLayout9;
    QFrame *userFm;
    QTableWidget *userTable;

    // Call once per form, before any member is used. A second call would create a second set of
    // children and point the members at those.
    void setupUi(QWidget *form)
    {
        // A name the creator has already given the widget is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("StatusWidget"));
        form->resize(857, 563);
        // Passing the form as parent installs this grid as the form's own layout, so no setLayout
        // call is needed.
        gridLayout = make<QGridLayout>(form, "gridLayout");
        gridLayout->setContentsMargins(1, 1, 1, 1);
        gridLayout->setHorizontalSpacing(1);
        gridLayout->setVerticalSpacing(2);

        // A layout made with a null parent belongs to nobody until addLayout hands it to an outer
        // layout; leaving out that later call would leak it and leave its widgets unplaced.
        hboxLayout = make<QHBoxLayout>(nullptr, "hboxLayout");
        hboxLayout->setSpacing(0);
        gridLayout1 = make<QGridLayout>(nullptr, "gridLayout1");
        gridLayout1->setHorizontalSpacing(4);
        gridLayout1->setVerticalSpacing(2);
        hboxLayout1 = make<QHBoxLayout>(nullptr, "hboxLayout1");
        hboxLayout1->setSpacing(0);
        table_s = arrowButton(form, "table_s");
        table_h = arrowButton(form, "table_h");
        tbl_spacer = make<QLabel>(form, "tbl_spacer");
        hboxLayout1->addWidget(table_s);
        hboxLayout1->addWidget(table_h);
        hboxLayout1->addWidget(tbl_spacer);
        // Row 0 of the inner grid holds the buttons and titles, row 1 the level column and tables.
        // Each title shares its column with its table, 1 to 3, so moving one means moving the
        // other.
        gridLayout1->addLayout(hboxLayout1, 0, 0);
        dataLbl = titleLabel(form, "dataLbl");
        qcLbl = titleLabel(form, "qcLbl");
        rsnLbl = titleLabel(form, "rsnLbl");
        gridLayout1->addWidget(dataLbl, 0, 1);
        gridLayout1->addWidget(qcLbl, 0, 2);
        gridLayout1->addWidget(rsnLbl, 0, 3);

        vboxLayout = make<QVBoxLayout>(nullptr, "vboxLayout");
        vboxLayout->setSpacing(0);
        levelFm = make<QFrame>(form, "levelFm");
        levelFm->setFrameShape(QFrame::NoFrame);
        levelFm->setMinimumHeight(16);
        // The level labels sit in a layout of levelFm itself, so hiding that frame hides the whole
        // column at once.
        vboxLayout1 = make<QVBoxLayout>(levelFm, "vboxLayout1");
        vboxLayout1->setSpacing(1);
        vboxLayout1->setContentsMargins(0, 0, 0, 0);
        lvlLbl = make<QLabel>(levelFm, "lvlLbl");
        lvlLbl->setAlignment(Qt::AlignCenter);
        vboxLayout1->addWidget(lvlLbl);
        // The array holds the addresses of the members, not their values, so the loop below can
        // store each new label in its own member.
        QLabel **levels[] = { &lvl0, &lvl1, &lvl2, &lvl3, &lvl4, &lvl5, &lvl6, &lvl7 };
        // For l = 3 this creates the label named "lvl3" and stores it in the member lvl3. The
        // temporary Latin-1 text lives until the end of that statement, and make copies it into
        // the object name.
        for (int l = 0; l < 8; ++l) {
            *levels[l] = make<QLabel>(levelFm, QStringLiteral("lvl%1").arg(l).toLatin1().constData());
            (*levels[l])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vboxLayout1->addWidget(*levels[l]);
        }
        // Added after the loop so that Total comes below level 7; the order of the addWidget calls
        // is the order on screen.
        lvlTotal = make<QLabel>(levelFm, "lvlTotal");
        lvlTotal->setAlignment(Qt::AlignCenter);
        vboxLayout1->addWidget(lvlTotal);
        lvl_spacer = make<QLabel>(levelFm, "lvl_spacer");
        vboxLayout1->addWidget(lvl_spacer);
        vboxLayout->addWidget(levelFm);
        gridLayout1->addLayout(vboxLayout, 1, 0);
        dataTable = countTable(form, "dataTable");
        qcTable = countTable(form, "qcTable");
        rsnTable = countTable(form, "rsnTable");
        gridLayout1->addWidget(dataTable, 1, 1);
        gridLayout1->addWidget(qcTable, 1, 2);
        gridLayout1->addWidget(rsnTable, 1, 3);
        // The stretching item in column 4 claims spare width to the right of the reasons table.
        // The layout takes ownership of it.
        gridLayout1->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4);
        hboxLayout->addLayout(gridLayout1);
        gridLayout->addLayout(hboxLayout, 0, 0);

        line_2 = hLine(form, "line_2");
        gridLayout->addWidget(line_2, 1, 0);

        hboxLayout2 = make<QHBoxLayout>(nullptr, "hboxLayout2");
        hboxLayout2->setSpacing(2);
        hboxLayout3 = make<QHBoxLayout>(nullptr, "hboxLayout3");
        hboxLayout3->setSpacing(0);
        hboxLayout3->setContentsMargins(1, 0, 0, 0);
        chart_s = arrowButton(form, "chart_s");
        chart_h = arrowButton(form, "chart_h");
        hboxLayout3->addWidget(chart_s);
        hboxLayout3->addWidget(chart_h);
        // A fixed gap of 16 pixels keeps the buttons apart from the options that follow.
        hboxLayout3->addItem(new QSpacerItem(16, 16, QSizePolicy::Fixed, QSizePolicy::Fixed));
        hboxLayout2->addLayout(hboxLayout3);
        graphFm = make<QFrame>(form, "graphFm");
        hboxLayout4 = make<QHBoxLayout>(graphFm, "hboxLayout4");
        hboxLayout4->setSpacing(8);
        hboxLayout4->setContentsMargins(0, 0, 0, 0);
        graph_by = make<QLabel>(graphFm, "graph_by");
        // Radio buttons with the same parent exclude each other. These two have graphFm as parent
        // and the bar and pie buttons have typeFm, so each pair keeps its own choice; under one
        // parent, checking any of the four would uncheck the others. None is checked here.
        levelCk = make<QRadioButton>(graphFm, "levelCk");
        statusCk = make<QRadioButton>(graphFm, "statusCk");
        hboxLayout4->addWidget(graph_by);
        hboxLayout4->addWidget(levelCk);
        hboxLayout4->addWidget(statusCk);
        hboxLayout2->addWidget(graphFm);
        // The stretching item takes the spare width between the two option groups and so pushes
        // typeFm to the right edge.
        hboxLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        typeFm = make<QFrame>(form, "typeFm");
        hboxLayout5 = make<QHBoxLayout>(typeFm, "hboxLayout5");
        hboxLayout5->setSpacing(8);
        hboxLayout5->setContentsMargins(0, 0, 0, 0);
        graph_tp = make<QLabel>(typeFm, "graph_tp");
        barCk = make<QRadioButton>(typeFm, "barCk");
        pieCk = make<QRadioButton>(typeFm, "pieCk");
        hboxLayout5->addWidget(graph_tp);
        hboxLayout5->addWidget(barCk);
        hboxLayout5->addWidget(pieCk);
        hboxLayout2->addWidget(typeFm);
        gridLayout->addLayout(hboxLayout2, 2, 0);

        hboxLayout6 = make<QHBoxLayout>(nullptr, "hboxLayout6");
        hboxLayout6->setSpacing(4);
        // chartFm stands first in the row, ahead of the three graph frames, and unlike them draws
        // no border.
        chartFm = make<QFrame>(form, "chartFm");
        chartFm->setFrameShape(QFrame::NoFrame);
        // These frames are empty containers here: they get neither a layout nor children in
        // setupUi.
        dataChartFm = boxFrame(form, "dataChartFm");
        qcChartFm = boxFrame(form, "qcChartFm");
        rsnChartFm = boxFrame(form, "rsnChartFm");
        hboxLayout6->addWidget(chartFm);
        hboxLayout6->addWidget(dataChartFm);
        hboxLayout6->addWidget(qcChartFm);
        hboxLayout6->addWidget(rsnChartFm);
        hboxLayout6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gridLayout->addLayout(hboxLayout6, 3, 0);

        line = hLine(form, "line");
        gridLayout->addWidget(line, 4, 0);

        hboxLayout7 = make<QHBoxLayout>(nullptr, "hboxLayout7");
        hboxLayout7->setSpacing(2);
        hboxLayout8 = make<QHBoxLayout>(nullptr, "hboxLayout8");
        hboxLayout8->setSpacing(0);
        hboxLayout8->setContentsMargins(1, 0, 0, 0);
        user_s = arrowButton(form, "user_s");
        user_h = arrowButton(form, "user_h");
        hboxLayout8->addWidget(user_s);
        hboxLayout8->addWidget(user_h);
        hboxLayout8->addItem(new QSpacerItem(16, 16, QSizePolicy::Fixed, QSizePolicy::Fixed));
        hboxLayout7->addLayout(hboxLayout8);
        label = make<QLabel>(form, "label");
        hboxLayout7->addWidget(label);
        gridLayout->addLayout(hboxLayout7, 5, 0);

        hboxLayout9 = make<QHBoxLayout>(nullptr, "hboxLayout9");
        hboxLayout9->setSpacing(2);
        userFm = make<QFrame>(form, "userFm");
        userTable = make<QTableWidget>(form, "userTable");
        // Together with single selection this makes a click on any cell select that one whole row.
        userTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        userTable->setSelectionMode(QAbstractItemView::SingleSelection);
        userTable->setShowGrid(false);
        userTable->setWordWrap(false);
        userTable->setCornerButtonEnabled(false);
        // Tab moves the focus on to the next widget instead of stepping through the cells.
        userTable->setTabKeyNavigation(false);
        // The user cannot start editing a cell; code can still change the items.
        userTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        hboxLayout9->addWidget(userFm);
        hboxLayout9->addWidget(userTable);
        gridLayout->addLayout(hboxLayout9, 6, 0);
        // The last row takes spare height, so the sections above are not the only ones to stretch
        // when the window grows.
        gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);

        // Has to come last, because it dereferences labels and buttons created in all the sections
        // above.
        retranslateUi(form);
    }

    // Can be called again after a language change, since it only sets texts. It also puts the
    // level labels back to plain numbers, so a caller that has written other texts into them must
    // write them again afterwards.
    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(tr("Form"));
        dataLbl->setText(tr("Data Records"));
        qcLbl->setText(tr("Queries"));
        rsnLbl->setText(tr("Reasons"));
        lvlLbl->setText(tr("Level"));
        QLabel *levels[] = { lvl0, lvl1, lvl2, lvl3, lvl4, lvl5, lvl6, lvl7 };
        // The labels are right-aligned, and the three trailing blanks hold the digit off the edge:
        // level 3 becomes "3" followed by three blanks.
        for (int l = 0; l < 8; ++l)
            levels[l]->setText(QStringLiteral("%1   ").arg(l));
        lvlTotal->setText(tr("Total"));
        graph_by->setText(tr("Graphics:"));
        levelCk->setText(tr("by level "));
        statusCk->setText(tr("by status"));
        graph_tp->setText(tr("Type:"));
        barCk->setText(tr("bar graph"));
        pieCk->setText(tr("pie graph"));
        label->setText(tr("Study Users"));
    }

private:
    // This class is not a QObject and so inherits no tr. The texts are looked up under the context
    // "StatusWidget"; without a matching translation the source text comes back.
    static QString tr(const char *text) { return QCoreApplication::translate("StatusWidget", text); }

    // T needs a constructor that takes a QWidget pointer. For a widget the argument is its parent;
    // for a layout it is the widget on which the layout gets installed, or null for a layout to be
    // nested later.
    template <typename T> static T *make(QWidget *parent, const char *name)
    {
        T *w = new T(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // The buttons take no focus, so clicking one leaves the keyboard focus, for example in a count
    // table, where it was. Auto-raise draws the frame only while the mouse is over the button.
    static QToolButton *arrowButton(QWidget *parent, const char *name)
    {
        auto *b = make<QToolButton>(parent, name);
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    }
    // The height of 20 equals that of the arrow buttons in the same grid row, so that row keeps
    // one height.
    static QLabel *titleLabel(QWidget *parent, const char *name)
    {
        auto *l = make<QLabel>(parent, name);
        l->setFixedHeight(20);
        return l;
    }
    // No vertical bar appears when rows do not fit, so the table has to be made high enough for
    // them. The horizontal bar is shown even when it is not needed, so the room it takes does not
    // change with the column widths. Selection is one single cell, unlike the whole rows of the
    // user table.
    static QTableWidget *countTable(QWidget *parent, const char *name)
    {
        auto *t = make<QTableWidget>(parent, name);
        t->setFocusPolicy(Qt::StrongFocus);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setSelectionBehavior(QAbstractItemView::SelectItems);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return t;
    }
    static QFrame *boxFrame(QWidget *parent, const char *name)
    {
        auto *f = make<QFrame>(parent, name);
        f->setFrameShape(QFrame::Box);
        return f;
    }
    // QFrame draws the line itself; the sunken shadow gives it an engraved look.
    static QFrame *hLine(QWidget *parent, const char *name)
    {
        auto *f = make<QFrame>(parent, name);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
};

} // namespace Ui
