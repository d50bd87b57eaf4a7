/*
 * Builds the widgets and layouts of the form in one call to setupUi and leaves pointers to them in
 * public members for the owner to work with. No signal is connected here and neither page is
 * hidden, so wiring the buttons and choosing the visible page are left to the owner. Four private
 * factories create most of the frames, buttons and check boxes, so that object names and focus
 * rules are set the same way throughout. The widgets all sit below the dialog in the parent chain,
 * so the dialog deletes them and the pointers end with it.
 */
#pragma once

// The import wizard's form, built in code: the mapping page pltFm and the
// review page datFm, one of them shown at a time.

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
#include <QToolButton>
#include <QVBoxLayout>

namespace Ui {

// Holds plain pointers and deletes nothing, so destroying this object leaves the widgets alone. A
// member read before setupUi has run is null.
class ImpForm
{
public:
    QVBoxLayout *mainLayout = nullptr;
    QFrame *pltFm = nullptr;
    QLabel *label = nullptr;
    QGroupBox *pltFmBox = nullptr;
    QLabel *fileLbl = nullptr;
    QToolButton *pltBtn = nullptr;
    QLineEdit *pltLbl = nullptr;
    // dTblFm, pTblFm and vwFm are left empty by setupUi: they get no layout and no child, only a
    // place in the form.
    QFrame *dTblFm = nullptr;
    QFrame *mapFm = nullptr;
    QToolButton *addBtn = nullptr;
    QToolButton *remBtn = nullptr;
    QToolButton *addAllBtn = nullptr;
    QToolButton *remAllBtn = nullptr;
    QFrame *pTblFm = nullptr;
    QFrame *loadFm = nullptr;
    QPushButton *loadBtn = nullptr;
    QLabel *spLbl1 = nullptr;
    QToolButton *upBtn = nullptr;
    QToolButton *downBtn = nullptr;
    QPushButton *mfBtn = nullptr;
    QPushButton *revertBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    QPushButton *applyBtn = nullptr;

    QFrame *datFm = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QCheckBox *invalidCk = nullptr;
    QCheckBox *illegalCk = nullptr;
    QCheckBox *autoCk = nullptr;
    QCheckBox *noprobCk = nullptr;
    QGroupBox *datFmBox = nullptr;
    QFrame *vwFm = nullptr;
    QPushButton *toMapBtn = nullptr;
    QFrame *line_2 = nullptr;
    QFrame *line = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *loadAllBtn = nullptr;
    QLineEdit *helpMesg = nullptr;
    QCheckBox *fmtBox = nullptr;
    QPushButton *cancel2Btn = nullptr;
    QPushButton *saveBtn = nullptr;

    // Needs a live dialog that has no layout yet. Qt does not install a second layout on the same
    // widget, so this runs once per dialog.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("ImpForm"));
        dialog->resize(900, 600);
        dialog->setWindowTitle(tr("Ostrella - Import"));
        mainLayout = new QVBoxLayout(dialog);
        mainLayout->setContentsMargins(6, 6, 6, 6);
        mainLayout->setSpacing(0);

        // The mapping page.
        pltFm = frame(dialog, "pltFm");
        auto *pltLayout = new QVBoxLayout(pltFm);
        pltLayout->setContentsMargins(0, 0, 0, 0);
        pltLayout->setSpacing(4);
        label = new QLabel(tr("Map input data fields to Vessaro plate fields by dragging fields from input "
                              "to Vessaro plate or using the arrow buttons"),
            pltFm);
        label->setObjectName(QStringLiteral("label"));
        // Without wrapping, this long sentence would set the minimum width of the whole page.
        label->setWordWrap(true);
        pltLayout->addWidget(label);
        pltFmBox = new QGroupBox(pltFm);
        pltFmBox->setObjectName(QStringLiteral("pltFmBox"));
        pltLayout->addWidget(pltFmBox, 1);
        // Column 0 holds the input side, column 1 the arrow buttons and column 2 the plate side.
        // Row 0 has the titles, row 1 the tables and row 2 the buttons.
        auto *grid = new QGridLayout(pltFmBox);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setSpacing(4);

        fileLbl = new QLabel(tr("input data file"), pltFmBox);
        fileLbl->setObjectName(QStringLiteral("fileLbl"));
        grid->addWidget(fileLbl, 0, 0);
        auto *plateRow = new QHBoxLayout;
        plateRow->setSpacing(4);
        pltBtn = tool(pltFmBox, "pltBtn", "...", tr("Change to another plate"));
        plateRow->addWidget(pltBtn);
        // A line edit that looks like a label: it has no frame, no context menu and takes no
        // drops, so a field dragged towards the plate table can't land as text in the plate's
        // name.
        pltLbl = new QLineEdit(tr("Vessaro plate"), pltFmBox);
        pltLbl->setObjectName(QStringLiteral("pltLbl"));
        pltLbl->setFrame(false);
        pltLbl->setContextMenuPolicy(Qt::NoContextMenu);
        pltLbl->setAcceptDrops(false);
        plateRow->addWidget(pltLbl, 1);
        // plateRow was created without a parent; adding it to the grid hands it over. The same
        // holds for the other nested rows, which would leak if they were not added.
        grid->addLayout(plateRow, 0, 2);

        dTblFm = frame(pltFmBox, "dTblFm");
        grid->addWidget(dTblFm, 1, 0);
        mapFm = frame(pltFmBox, "mapFm");
        auto *mapLayout = new QVBoxLayout(mapFm);
        mapLayout->setContentsMargins(0, 0, 0, 0);
        mapLayout->setSpacing(4);
        // This stretch and the equal one after the buttons keep the four arrows in the middle of
        // the column's height.
        mapLayout->addStretch(1);
        addBtn = tool(mapFm, "addBtn", ">", tr("Map selected fields"));
        remBtn = tool(mapFm, "remBtn", "<", tr("Unmap selected fields"));
        addAllBtn = tool(mapFm, "addAllBtn", ">>", tr("Map all fields"));
        remAllBtn = tool(mapFm, "remAllBtn", "<<", tr("Unmap all fields"));
        for (QToolButton *b : { addBtn, remBtn, addAllBtn, remAllBtn })
            mapLayout->addWidget(b);
        mapLayout->addStretch(1);
        grid->addWidget(mapFm, 1, 1);
        pTblFm = frame(pltFmBox, "pTblFm");
        grid->addWidget(pTblFm, 1, 2);
        // Only column 2 and row 1 have a stretch factor, so extra width goes to the plate side and
        // extra height to the tables, while titles and button rows keep their height.
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(1, 1);

        loadFm = frame(pltFmBox, "loadFm");
        auto *loadLayout = new QHBoxLayout(loadFm);
        loadLayout->setContentsMargins(0, 0, 0, 0);
        loadBtn = push(loadFm, "loadBtn", tr("&Back: Input Data File"));
        loadLayout->addWidget(loadBtn);
        grid->addWidget(loadFm, 2, 0);
        auto *pltButtons = new QHBoxLayout;
        pltButtons->setSpacing(4);
        spLbl1 = new QLabel(pltFmBox);
        spLbl1->setObjectName(QStringLiteral("spLbl1"));
        pltButtons->addWidget(spLbl1);
        upBtn = tool(pltFmBox, "upBtn", "^", tr("Move field up"));
        downBtn = tool(pltFmBox, "downBtn", "v", tr("Move field down"));
        pltButtons->addWidget(upBtn);
        pltButtons->addWidget(downBtn);
        pltButtons->addStretch(1);
        mfBtn = push(pltFmBox, "mfBtn", tr("Map File"));
        mfBtn->setToolTip(tr("Read and save local field map file"));
        revertBtn = push(pltFmBox, "revertBtn", tr("&Revert"));
        revertBtn->setToolTip(tr("Revert to last field mapping"));
        cancelBtn = push(pltFmBox, "cancelBtn", tr("&Cancel"));
        applyBtn = push(pltFmBox, "applyBtn", tr("&Next: Review data"));
        for (QPushButton *b : { mfBtn, revertBtn, cancelBtn, applyBtn })
            pltButtons->addWidget(b);
        grid->addLayout(pltButtons, 2, 2);
        mainLayout->addWidget(pltFm);

        // The review page.
        datFm = frame(dialog, "datFm");
        auto *datLayout = new QVBoxLayout(datFm);
        datLayout->setContentsMargins(0, 0, 0, 0);
        datLayout->setSpacing(4);
        auto *top = new QHBoxLayout;
        label_2 = new QLabel(tr("Verify/Correct input data records, then select Next: Save data"), datFm);
        label_2->setObjectName(QStringLiteral("label_2"));
        top->addWidget(label_2);
        top->addStretch(1);
        label_3 = new QLabel(tr("Filter:"), datFm);
        label_3->setObjectName(QStringLiteral("label_3"));
        top->addWidget(label_3);
        // The trailing blanks in these texts are part of the key by which a translation is looked
        // up. Trimming one here means changing the translation entry too.
        invalidCk = check(datFm, "invalidCk", tr("invalid "));
        illegalCk = check(datFm, "illegalCk", tr("illegal "));
        autoCk = check(datFm, "autoCk", tr("autocorrect "));
        noprobCk = check(datFm, "noprobCk", tr("no problem"));
        for (QCheckBox *c : { invalidCk, illegalCk, autoCk, noprobCk })
            top->addWidget(c);
        datLayout->addLayout(top);
        datFmBox = new QGroupBox(datFm);
        datFmBox->setObjectName(QStringLiteral("datFmBox"));
        datLayout->addWidget(datFmBox, 1);
        auto *box = new QVBoxLayout(datFmBox);
        box->setContentsMargins(6, 6, 6, 6);
        box->setSpacing(4);
        vwFm = frame(datFmBox, "vwFm");
        // The stretch gives vwFm the spare height; the lines, the status row and the buttons below
        // it stay as low as they can.
        box->addWidget(vwFm, 1);
        line_2 = new QFrame(datFmBox);
        line_2->setObjectName(QStringLiteral("line_2"));
        line_2->setFrameShape(QFrame::HLine);
        line_2->setFrameShadow(QFrame::Sunken);
        box->addWidget(line_2);
        auto *status = new QHBoxLayout;
        status->setSpacing(4);
        msgLbl = new QLabel(tr("0 records"), datFmBox);
        msgLbl->setObjectName(QStringLiteral("msgLbl"));
        status->addWidget(msgLbl);
        loadAllBtn = push(datFmBox, "loadAllBtn", tr("Get All"));
        status->addWidget(loadAllBtn);
        // Another line edit dressed as a label, like pltLbl. It takes the spare width of the
        // status row and, unlike the tool buttons, it is a stop in the tab order below.
        helpMesg = new QLineEdit(datFmBox);
        helpMesg->setObjectName(QStringLiteral("helpMesg"));
        helpMesg->setFrame(false);
        helpMesg->setContextMenuPolicy(Qt::NoContextMenu);
        helpMesg->setAcceptDrops(false);
        status->addWidget(helpMesg, 1);
        fmtBox = check(datFmBox, "fmtBox", tr("AutoCorrect"));
        fmtBox->setToolTip(tr("Click to see how yellow fields will be corrected"));
        status->addWidget(fmtBox);
        box->addLayout(status);
        line = new QFrame(datFmBox);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        box->addWidget(line);
        auto *datButtons = new QHBoxLayout;
        datButtons->setSpacing(4);
        // The review page uses the same Alt keys for Back, Cancel and Next as the mapping page.
        // They stay unambiguous only while one of the pages is hidden, since a hidden button's
        // shortcut does not fire.
        toMapBtn = push(datFmBox, "toMapBtn", tr("&Back: Map data fields"));
        datButtons->addWidget(toMapBtn);
        datButtons->addStretch(1);
        cancel2Btn = push(datFmBox, "cancel2Btn", tr("&Cancel"));
        saveBtn = push(datFmBox, "saveBtn", tr("&Next: Save data"));
        datButtons->addWidget(cancel2Btn);
        datButtons->addWidget(saveBtn);
        box->addLayout(datButtons);
        mainLayout->addWidget(datFm);

        // Mapping page first, then review page. The tool buttons are missing because they take no
        // focus. A new control that can be reached by keyboard needs its place in this list.
        QWidget *order[] = { loadBtn, mfBtn, revertBtn, cancelBtn, applyBtn, invalidCk, illegalCk, autoCk, noprobCk,
            toMapBtn, loadAllBtn, helpMesg, fmtBox, cancel2Btn, saveBtn };
        // setTabOrder links one pair at a time, and the pairs must come in sequence for the chain
        // to hold: the 15 entries give 14 calls, from loadBtn to mfBtn up to cancel2Btn to
        // saveBtn.
        for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

private:
    // This class is no QObject and so has no tr of its own. The context "ImpForm" must match the
    // one in the translation files, or the texts stay untranslated.
    static QString tr(const char *text) { return QCoreApplication::translate("ImpForm", text); }
    // A QFrame draws no border by default, so these serve as invisible containers until a shape is
    // set.
    static QFrame *frame(QWidget *parent, const char *name)
    {
        auto *f = new QFrame(parent);
        f->setObjectName(QLatin1String(name));
        return f;
    }
    // Without focus, a click on an arrow button leaves the keyboard focus where it was, for
    // example in a table whose selected rows the click is about. Tab skips these buttons as well.
    static QToolButton *tool(QWidget *parent, const char *name, const char *text, const QString &tip)
    {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // would then click one of them. Turning it off keeps Enter from leaving the page.
    static QPushButton *push(QWidget *parent, const char *name, const QString &text)
    {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(false);
        return b;
    }
    // Strong focus makes the box reachable by both Tab and click, which the tab order in setupUi
    // relies on.
    static QCheckBox *check(QWidget *parent, const char *name, const QString &text)
    {
        auto *c = new QCheckBox(text, parent);
        c->setObjectName(QLatin1String(name));
        c->setFocusPolicy(Qt::StrongFocus);
        return c;
    }
};

} // namespace Ui
