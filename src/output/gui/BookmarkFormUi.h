/*
 * Builds the widget tree of the options dialog and gives it its texts, without connecting a signal
 * or reading an option. setupUi() must run first: it creates the widgets from the top of the
 * window downwards, stores them in the public members and ends by calling retranslateUi(), which
 * writes captions, tooltips and placeholders. Small static helpers create and name the widgets, so
 * that rows of the same kind come out alike. The dialog class inherits the members and works on
 * them directly.
 */
#pragma once

// The form of the bookmarked-PDF options dialog, built in code: the
// configuration buttons, the patient, page and list selections, the
// configuration options, the PDF options and the output file, in a
// scroll area above the message line and the buttons.

#include "widgets/SunkenLine.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The members are plain pointers without initial values, so none may be touched before setupUi()
// has run. The widgets belong to their Qt parents and go with the dialog; that is why there is no
// destructor here and why nobody should delete them through these pointers.
class Ui_BookmarkForm
{
public:
    QVBoxLayout *vboxLayout;
    QScrollArea *scrollArea;
    QWidget *scrollContents;
    QFrame *cfgFm;
    QLabel *cfgLbl;
    QPushButton *loadBtn;
    QPushButton *saveBtn;
    QFrame *cfgLine;
    // setupUi() knows nothing of the dialog's modes: it creates all the group boxes and hides
    // none. Code that shows or hides a group for a mode can therefore rely on the pointer being
    // set, whichever mode is in use.
    QGroupBox *pidBox;
    QLabel *pidSelLbl;
    QComboBox *siteBox;
    QLineEdit *pidVal;
    QToolButton *siteBtn;
    QGroupBox *pageBox;
    QFrame *psFm;
    QRadioButton *plateChk;
    QRadioButton *visitChk;
    QRadioButton *allChk;
    QRadioButton *openVisitChk;
    QRadioButton *taskChk;
    QFrame *pvFm;
    QLabel *vlLbl;
    QLineEdit *vlVal;
    QToolButton *vlBtn;
    QLabel *plLbl;
    QLineEdit *plVal;
    QToolButton *plBtn;
    QGroupBox *rptPageBox;
    // In spite of the shared ending of their names, these two are radio buttons that exclude each
    // other, while rptTaskCk is a check box that can be set beside either of them.
    QRadioButton *rptPageCk;
    QRadioButton *rptAllCk;
    QCheckBox *rptTaskCk;
    QGroupBox *outputBox;
    // The numbers in the label names do not follow the rows: label_2 captions the file map, label
    // the visit map and label_3 the page map. The sort map has no label, since its check box
    // stands in that column.
    QLabel *label_2;
    QLineEdit *fmName;
    QToolButton *fmBtn;
    QLabel *label;
    QLineEdit *vmName;
    QToolButton *vmBtn;
    QLabel *label_3;
    QLineEdit *pmName;
    QToolButton *pmBtn;
    QCheckBox *sortCk;
    QLineEdit *smName;
    QToolButton *smBtn;
    QLabel *label_4;
    QLineEdit *titleName;
    QLabel *label_5;
    QLineEdit *headerName;
    QLabel *label_6;
    QLineEdit *footerName;
    QLabel *bfLbl;
    QLineEdit *blindName;
    QLabel *nestLbl;
    QFrame *nestFm;
    QRadioButton *v_p_ck;
    QRadioButton *p_v_ck;
    QLabel *nestLbl2;
    QGroupBox *imageBox;
    QFrame *line_2;
    QCheckBox *auditCk;
    QCheckBox *colorCk;
    QCheckBox *lostCk;
    QCheckBox *imgCk;
    QFrame *imgFm;
    QRadioButton *imagePrimCk;
    QRadioButton *imageAllCk;
    QCheckBox *rawCk;
    QCheckBox *faxCk;
    QFrame *bmFm;
    QLabel *label_8;
    // This is the input line for the bookmark label, not a label itself; its caption is label_8.
    QLineEdit *bmLbl;
    QGroupBox *pdfBox;
    QLabel *outLbl;
    QLineEdit *fileName;
    QToolButton *fileBtn;
    QLabel *label_9;
    QLineEdit *passwdVal;
    QLabel *prefixLbl;
    QLineEdit *prefixVal;
    QLabel *prefixSpacer;
    QLabel *msgLbl;
    QCheckBox *closeCk;
    QFrame *line;
    QPushButton *createBtn;
    QPushButton *resetBtn;
    QPushButton *cancelBtn;

    // Meant to be called once for a dialog, because a second call would build another set of
    // widgets and overwrite the pointers. Sibling widgets are created in the order in which they
    // appear, which also gives the Tab key its default path.
    void setupUi(QDialog *form)
    {
        // A name the caller has already given the dialog is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("BookmarkForm"));
        form->resize(574, 700);
        form->setMinimumSize(500, 600);
        vboxLayout = new QVBoxLayout(form);
        vboxLayout->setSpacing(2);
        vboxLayout->setContentsMargins(8, 8, 8, 6);

        scrollArea = make<QScrollArea>(form, "scrollArea");
        // Lets the contents follow the width of the view, so the input lines grow with the window;
        // without it the contents would stay at their preferred size.
        scrollArea->setWidgetResizable(true);
        scrollArea->setFrameShape(QFrame::NoFrame);
        // Created without a parent on purpose: setWidget() further down hands it to the scroll
        // area, which owns it from then on.
        scrollContents = make<QWidget>(nullptr, "scrollContents");
        auto *content = new QVBoxLayout(scrollContents);
        content->setSpacing(6);
        content->setContentsMargins(0, 0, 4, 0);

        cfgFm = make<QFrame>(scrollContents, "cfgFm");
        auto *cfgRow = new QHBoxLayout(cfgFm);
        cfgRow->setContentsMargins(0, 0, 0, 0);
        cfgLbl = make<QLabel>(cfgFm, "cfgLbl");
        loadBtn = make<QPushButton>(cfgFm, "loadBtn");
        // Push buttons in a QDialog are auto-default, so Return pressed in an input line could
        // trigger one of them. Switching this off for the two configuration buttons leaves the
        // buttons at the bottom as the candidates.
        loadBtn->setAutoDefault(false);
        saveBtn = make<QPushButton>(cfgFm, "saveBtn");
        saveBtn->setAutoDefault(false);
        cfgRow->addWidget(cfgLbl);
        cfgRow->addStretch(1);
        cfgRow->addWidget(loadBtn);
        cfgRow->addWidget(saveBtn);
        content->addWidget(cfgFm);
        cfgLine = lineOf(scrollContents, "cfgLine");
        content->addWidget(cfgLine);

        pidBox = make<QGroupBox>(scrollContents, "pidBox");
        auto *pidGrid = new QGridLayout(pidBox);
        pidSelLbl = make<QLabel>(pidBox, "pidSelLbl");
        siteBox = make<QComboBox>(pidBox, "siteBox");
        pidVal = make<QLineEdit>(pidBox, "pidVal");
        siteBtn = dots(pidBox, "siteBtn");
        pidGrid->addWidget(pidSelLbl, 0, 0, 1, 3);
        pidGrid->addWidget(siteBox, 1, 0);
        pidGrid->addWidget(pidVal, 1, 1);
        pidGrid->addWidget(siteBtn, 1, 2);
        content->addWidget(pidBox);

        pageBox = make<QGroupBox>(scrollContents, "pageBox");
        auto *pageLayout = new QVBoxLayout(pageBox);
        // Radio buttons exclude each other when they share a parent. This frame makes the five
        // page choices one group; a button created on another parent would no longer clear the
        // others.
        psFm = make<QFrame>(pageBox, "psFm");
        auto *psGrid = new QGridLayout(psFm);
        psGrid->setContentsMargins(0, 0, 0, 0);
        plateChk = make<QRadioButton>(psFm, "plateChk");
        // One button of each radio group is checked at the start, and a user can't clear it except
        // by choosing another, so code reading the group finds a choice. The same holds for
        // rptPageCk, v_p_ck and imagePrimCk. The check boxes are left clear.
        plateChk->setChecked(true);
        visitChk = make<QRadioButton>(psFm, "visitChk");
        allChk = make<QRadioButton>(psFm, "allChk");
        openVisitChk = make<QRadioButton>(psFm, "openVisitChk");
        taskChk = make<QRadioButton>(psFm, "taskChk");
        psGrid->addWidget(plateChk, 0, 0);
        psGrid->addWidget(visitChk, 0, 1);
        psGrid->addWidget(allChk, 0, 2);
        psGrid->addWidget(openVisitChk, 1, 0);
        psGrid->addWidget(taskChk, 1, 1);
        pageLayout->addWidget(psFm);
        pvFm = make<QFrame>(pageBox, "pvFm");
        auto *pvGrid = new QGridLayout(pvFm);
        pvGrid->setContentsMargins(0, 0, 0, 0);
        // The member pointers are passed by reference and are filled in by the call.
        fileRow(pvFm, pvGrid, 0, vlLbl, "vlLbl", vlVal, "vlVal", vlBtn, "vlBtn");
        fileRow(pvFm, pvGrid, 1, plLbl, "plLbl", plVal, "plVal", plBtn, "plBtn");
        pageLayout->addWidget(pvFm);
        content->addWidget(pageBox);

        rptPageBox = make<QGroupBox>(scrollContents, "rptPageBox");
        auto *rptRow = new QHBoxLayout(rptPageBox);
        rptPageCk = make<QRadioButton>(rptPageBox, "rptPageCk");
        rptPageCk->setChecked(true);
        rptAllCk = make<QRadioButton>(rptPageBox, "rptAllCk");
        rptTaskCk = make<QCheckBox>(rptPageBox, "rptTaskCk");
        rptRow->addWidget(rptPageCk);
        rptRow->addWidget(rptAllCk);
        rptRow->addWidget(rptTaskCk);
        rptRow->addStretch(1);
        content->addWidget(rptPageBox);

        outputBox = make<QGroupBox>(scrollContents, "outputBox");
        auto *outGrid = new QGridLayout(outputBox);
        // Shared by the rows of this grid: the four fileRow() calls take rows 0 to 3, the four
        // textRow() calls rows 4 to 7, and the nesting choice lands in row 8. A row inserted
        // between them moves the later ones down without further edits.
        int row = 0;
        fileRow(outputBox, outGrid, row++, label_2, "label_2", fmName, "fmName", fmBtn, "fmBtn");
        fileRow(outputBox, outGrid, row++, label, "label", vmName, "vmName", vmBtn, "vmBtn");
        fileRow(outputBox, outGrid, row++, label_3, "label_3", pmName, "pmName", pmBtn, "pmBtn");
        // The lead widget is a check box here; the template takes its type from the pointer passed
        // in.
        fileRow(outputBox, outGrid, row++, sortCk, "sortCk", smName, "smName", smBtn, "smBtn");
        // Adds a caption and an input line without a "..." button, then advances row, which it
        // captures by reference. A max of 0 means that no limit is set and the line keeps Qt's own
        // default, as for the blind fields, whose list can grow long.
        const auto textRow = [&](QLabel *&lbl, const char *lblName, QLineEdit *&edit, const char *editName, int max) {
            lbl = make<QLabel>(outputBox, lblName);
            edit = make<QLineEdit>(outputBox, editName);
            if (max > 0)
                edit->setMaxLength(max);
            outGrid->addWidget(lbl, row, 0);
            outGrid->addWidget(edit, row, 1);
            ++row;
        };
        textRow(label_4, "label_4", titleName, "titleName", 256);
        textRow(label_5, "label_5", headerName, "headerName", 256);
        textRow(label_6, "label_6", footerName, "footerName", 256);
        textRow(bfLbl, "bfLbl", blindName, "blindName", 0);
        nestLbl = make<QLabel>(outputBox, "nestLbl");
        // A frame of its own keeps this pair of radio buttons apart from any others in the group
        // box and lets both sit in one grid cell.
        nestFm = make<QFrame>(outputBox, "nestFm");
        auto *nestRow = new QHBoxLayout(nestFm);
        nestRow->setContentsMargins(0, 0, 0, 0);
        v_p_ck = make<QRadioButton>(nestFm, "v_p_ck");
        v_p_ck->setChecked(true);
        p_v_ck = make<QRadioButton>(nestFm, "p_v_ck");
        nestLbl2 = make<QLabel>(nestFm, "nestLbl2");
        nestRow->addWidget(v_p_ck);
        nestRow->addWidget(p_v_ck);
        // Takes the spare width, so the two buttons stay together at the left. It gets no text in
        // retranslateUi().
        nestRow->addWidget(nestLbl2, 1);
        outGrid->addWidget(nestLbl, row, 0);
        // Spans columns 1 and 2, because this row has no "..." button to fill the last one.
        outGrid->addWidget(nestFm, row, 1, 1, 2);
        content->addWidget(outputBox);

        imageBox = make<QGroupBox>(scrollContents, "imageBox");
        auto *imgLayout = new QVBoxLayout(imageBox);
        auditCk = make<QCheckBox>(imageBox, "auditCk");
        imgLayout->addWidget(auditCk);
        bmFm = make<QFrame>(imageBox, "bmFm");
        auto *bmRow = new QHBoxLayout(bmFm);
        // The indent of 20 pixels places the bookmark label visibly beneath the change history box
        // above it.
        bmRow->setContentsMargins(20, 0, 0, 0);
        label_8 = make<QLabel>(bmFm, "label_8");
        bmLbl = make<QLineEdit>(bmFm, "bmLbl");
        bmRow->addWidget(label_8);
        bmRow->addWidget(bmLbl, 1);
        imgLayout->addWidget(bmFm);
        colorCk = make<QCheckBox>(imageBox, "colorCk");
        imgLayout->addWidget(colorCk);
        line_2 = lineOf(imageBox, "line_2");
        imgLayout->addWidget(line_2);
        lostCk = make<QCheckBox>(imageBox, "lostCk");
        imgLayout->addWidget(lostCk);
        auto *imgRow = new QHBoxLayout;
        imgCk = make<QCheckBox>(imageBox, "imgCk");
        // The frame groups the two image choices, so they exclude each other and can be enabled or
        // hidden in one call. Nothing here ties that state to imgCk; whoever uses the form has to
        // do it.
        imgFm = make<QFrame>(imageBox, "imgFm");
        auto *imgFmRow = new QHBoxLayout(imgFm);
        imgFmRow->setContentsMargins(0, 0, 0, 0);
        imagePrimCk = make<QRadioButton>(imgFm, "imagePrimCk");
        imagePrimCk->setChecked(true);
        imageAllCk = make<QRadioButton>(imgFm, "imageAllCk");
        imgFmRow->addWidget(imagePrimCk);
        imgFmRow->addWidget(imageAllCk);
        imgRow->addWidget(imgCk);
        imgRow->addWidget(imgFm);
        imgRow->addStretch(1);
        imgLayout->addLayout(imgRow);
        rawCk = make<QCheckBox>(imageBox, "rawCk");
        imgLayout->addWidget(rawCk);
        faxCk = make<QCheckBox>(imageBox, "faxCk");
        imgLayout->addWidget(faxCk);
        content->addWidget(imageBox);

        pdfBox = make<QGroupBox>(scrollContents, "pdfBox");
        auto *pdfGrid = new QGridLayout(pdfBox);
        outLbl = make<QLabel>(pdfBox, "outLbl");
        fileName = make<QLineEdit>(pdfBox, "fileName");
        // The limit also applies to text set from code: a path of 300 characters passed to
        // setText() would be cut to its first 256, so a caller must check the length beforehand if
        // it matters.
        fileName->setMaxLength(256);
        fileBtn = dots(pdfBox, "fileBtn");
        label_9 = make<QLabel>(pdfBox, "label_9");
        passwdVal = make<QLineEdit>(pdfBox, "passwdVal");
        passwdVal->setMaxLength(32);
        // Shows mask characters while typing; text() still returns the password as entered.
        passwdVal->setEchoMode(QLineEdit::Password);
        prefixLbl = make<QLabel>(pdfBox, "prefixLbl");
        prefixVal = make<QLineEdit>(pdfBox, "prefixVal");
        prefixVal->setMaxLength(100);
        // An empty label that fills the column where the output file row has its "..." button.
        prefixSpacer = make<QLabel>(pdfBox, "prefixSpacer");
        pdfGrid->addWidget(outLbl, 0, 0);
        pdfGrid->addWidget(fileName, 0, 1);
        pdfGrid->addWidget(fileBtn, 0, 2);
        pdfGrid->addWidget(label_9, 1, 0);
        pdfGrid->addWidget(passwdVal, 1, 1);
        pdfGrid->addWidget(prefixLbl, 2, 0);
        pdfGrid->addWidget(prefixVal, 2, 1);
        pdfGrid->addWidget(prefixSpacer, 2, 2);
        content->addWidget(pdfBox);
        // Collects spare height below the last group, so the groups stay at the top at their
        // natural height when some are hidden or the window is tall.
        content->addStretch(1);
        scrollArea->setWidget(scrollContents);
        // The stretch of 1 gives extra window height to the scroll area; the message line and the
        // buttons keep their size and stay in view while the options scroll.
        vboxLayout->addWidget(scrollArea, 1);

        msgLbl = make<QLabel>(form, "msgLbl");
        // A fixed height keeps the controls below from moving when a message appears or is
        // cleared.
        msgLbl->setFixedHeight(24);
        msgLbl->setWordWrap(true);
        msgLbl->setFrameShape(QFrame::NoFrame);
        vboxLayout->addWidget(msgLbl);
        closeCk = make<QCheckBox>(form, "closeCk");
        vboxLayout->addWidget(closeCk);
        line = lineOf(form, "line");
        vboxLayout->addWidget(line);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        createBtn = make<QPushButton>(form, "createBtn");
        createBtn->setMinimumWidth(90);
        resetBtn = make<QPushButton>(form, "resetBtn");
        resetBtn->setMinimumWidth(90);
        cancelBtn = make<QPushButton>(form, "cancelBtn");
        cancelBtn->setMinimumWidth(90);
        buttons->addWidget(createBtn);
        buttons->addStretch(1);
        buttons->addWidget(resetBtn);
        buttons->addWidget(cancelBtn);
        vboxLayout->addLayout(buttons);

        // Has to come last, as it uses widgets from all the sections built above.
        retranslateUi(form);
    }

    // Sets captions, tooltips and placeholders but leaves entered text and checked states alone,
    // so it can be called again after a change of language. It needs the widgets from setupUi().
    void retranslateUi(QDialog *form)
    {
        form->setWindowTitle(tr("Save As Bookmarked PDF..."));
        cfgLbl->setText(tr("PDF Configuration"));
        loadBtn->setText(tr("&Load Configuration"));
        loadBtn->setToolTip(tr("Load settings from a local file"));
        saveBtn->setText(tr("&Save Configuration"));
        saveBtn->setToolTip(tr("Save current settings to a local file"));
        pidBox->setTitle(tr("Patient Selection"));
        pidSelLbl->setText(tr("Create one bookmarked PDF for each of the following patients:"));
        pidVal->setToolTip(tr("Leave blank for all patients"));
        // An empty line is a meaningful entry here, and the placeholder tells the user so.
        pidVal->setPlaceholderText(tr("all patients"));
        pageBox->setTitle(tr("Selection Criteria"));
        plateChk->setText(tr("Current page"));
        visitChk->setText(tr("Current assessment"));
        allChk->setText(tr("Current patient"));
        openVisitChk->setText(tr("All open assessments"));
        taskChk->setText(tr("Current task set"));
        vlLbl->setText(tr("Visit"));
        plLbl->setText(tr("Plate"));
        rptPageBox->setTitle(tr("Selection Criteria"));
        rptPageCk->setText(tr("Current page"));
        rptAllCk->setText(tr("All pages"));
        rptTaskCk->setText(tr("Current task set  "));
        label_2->setText(tr("File Map"));
        fmName->setToolTip(tr("VXpdf -s filemap: blank for default VXfile_map"));
        label->setText(tr("Visit Map"));
        vmName->setToolTip(tr("VXpdf -v visitmap: blank for default VXvisit_map"));
        label_3->setText(tr("Page Map"));
        pmName->setToolTip(tr("VXpdf -g pagemap: blank for default VXpage_map"));
        sortCk->setText(tr("Sort Map"));
        sortCk->setToolTip(tr("Check to enable sortmap"));
        smName->setToolTip(tr("VXpdf -s sortmap: blank for default VXqcsort"));
        label_4->setText(tr("Title"));
        titleName->setToolTip(tr("VXpdf -t title: the title to appear at the top of the bookmark"));
        label_5->setText(tr("Header"));
        headerName->setToolTip(tr("VXpdf -j header: the page header"));
        label_6->setText(tr("Footer"));
        footerName->setToolTip(tr("VXpdf -k footer: the page footer"));
        bfLbl->setText(tr("Blind Fields"));
        // Read by this format, "5:12; 7~9:3,10~14" names field 12 of plate 5, and fields 3 and 10
        // to 14 of plates 7 to 9. The form itself does not check the entry.
        blindName->setToolTip(tr("Format: plate#:field#; plate#~plate#:field#,field#~field#"));
        nestLbl->setText(tr("Nesting"));
        v_p_ck->setText(tr("plates within visits"));
        v_p_ck->setToolTip(tr("VXpdf -n"));
        p_v_ck->setText(tr("visits within plates"));
        p_v_ck->setToolTip(tr("VXpdf -n"));
        imageBox->setTitle(tr("PDF Options"));
        auditCk->setText(tr("Include data and metadata change history"));
        colorCk->setText(tr("Apply field color for completed pages"));
        lostCk->setText(tr("Lost records"));
        imgCk->setText(tr("Images"));
        imagePrimCk->setText(tr("primary only  "));
        imageAllCk->setText(tr("all images"));
        rawCk->setText(tr("EDC data entry records"));
        faxCk->setText(tr("Faxed data records"));
        label_8->setText(tr("Bookmark label"));
        // Only a hint: text() stays empty until the user types, so a reader of the field must
        // handle the empty case itself.
        bmLbl->setPlaceholderText(tr("Data and Metadata Change History"));
        pdfBox->setTitle(tr("PDF File Selection"));
        outLbl->setText(tr("Output File"));
        fileName->setToolTip(tr("VXpdf -o filename: output PDF filename"));
        label_9->setText(tr("Password"));
        passwdVal->setToolTip(tr("VXpdf -c password: blank for no encryption"));
        prefixLbl->setText(tr("File Prefix"));
        prefixVal->setToolTip(tr("File names will be 'prefix####.pdf' in specified output folder"));
        closeCk->setText(tr("Close this window when creating packages has been completed"));
        createBtn->setText(tr("Save &PDF"));
        resetBtn->setText(tr("&Reset"));
        cancelBtn->setText(tr("&Cancel"));
    }

private:
    // This class is no QObject and so has no tr() of its own. The context is the dialog's class
    // name, under which translations of these texts are looked up; changing it would leave them
    // untranslated.
    static QString tr(const char *text) { return QCoreApplication::translate("BookmarkForm", text); }
    // Creates a widget and names it after its member, so it can be found by findChild() or a style
    // sheet. W needs a constructor that takes just the parent, which may be null if the widget is
    // handed over later.
    template <typename W> static W *make(QWidget *parent, const char *name)
    {
        auto *w = new W(parent);
        w->setObjectName(QLatin1String(name));
        return w;
    }
    static QToolButton *dots(QWidget *parent, const char *name)
    {
        auto *b = make<QToolButton>(parent, name);
        b->setText(QStringLiteral("..."));
        b->setFixedSize(22, 22);
        // Keeps Tab moving from one input line to the next, and leaves the focus in the line when
        // the button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    // One row of a name: what it is (a label or a check box), the line of
    // at most 256 characters and the "..." button that looks it up.
    template <typename L>
    static void fileRow(QWidget *parent, QGridLayout *grid, int row, L *&lead, const char *leadName, QLineEdit *&edit,
        const char *editName, QToolButton *&btn, const char *btnName)
    {
        // lead, edit and btn are references to the caller's pointers, so these assignments set the
        // form's members. The three widgets go into columns 0, 1 and 2 of the given row; the
        // caller advances the row.
        lead = make<L>(parent, leadName);
        edit = make<QLineEdit>(parent, editName);
        edit->setMaxLength(256);
        btn = dots(parent, btnName);
        grid->addWidget(lead, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(btn, row, 2);
    }
    static QFrame *lineOf(QWidget *parent, const char *name) { return sunkenLine(parent, name); }
};

namespace Ui {
// The namespace lets the form share its name with the dialog class, which inherits it beside
// QDialog.
class BookmarkForm : public Ui_BookmarkForm
{
};
} // namespace Ui
