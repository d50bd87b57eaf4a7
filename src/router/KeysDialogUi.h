/*
 * Creates the widgets in one pass, lays them out in two nested grids and sets their texts last.
 * setupUi must run before any member is used, as the pointers are not initialised until then.
 * Widgets and layouts belong to their Qt parents, so nothing is deleted here. retranslateUi writes
 * only texts and can be run again.
 */
#pragma once

// The form of the router's identify panel, built in code: the study, plate
// and visit fields with "Identify" and "Preserve keys" in a box, and beside
// it the zoom list and "Reset Image".

#include "widgets/FocusKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

class Ui_KeysDialog
{
public:
    QGridLayout *gridLayout;
    QGroupBox *groupBox;
    QGridLayout *gridLayout_2;
    QLabel *label;
    QComboBox *study_combo;
    QLabel *label_2;
    QLineEdit *plate_lineedit;
    QLabel *label_3;
    QLineEdit *visit_lineedit;
    QPushButton *ok_button;
    QCheckBox *lock_checkbox;
    QComboBox *zoom_combo;
    QPushButton *reset_button;

    void setupUi(QWidget *form)
    {
        // An object name that the caller has already given is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("KeysDialog"));
        // A starting size only: KeysDialog sets its own after this call.
        form->resize(618, 81);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(4, 4, 4, 4);
        gridLayout->setHorizontalSpacing(6);
        gridLayout->setVerticalSpacing(0);

        groupBox = new QGroupBox(form);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupBox->setFlat(false);
        gridLayout_2 = new QGridLayout(groupBox);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setContentsMargins(4, 4, 4, 4);
        gridLayout_2->setHorizontalSpacing(4);
        gridLayout_2->setVerticalSpacing(0);

        // Labels stand in row 1 and their fields below them in row 2, in columns 2, 6 and 9; the
        // fixed spacers keep gaps of 10 pixels between the fields.
        label = named(new QLabel(groupBox), "label");
        gridLayout_2->addWidget(label, 1, 2);
        study_combo = named(new QComboBox(groupBox), "study_combo");
        study_combo->setEditable(true);
        study_combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        gridLayout_2->addWidget(study_combo, 2, 2);
        gridLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 4);

        label_2 = named(new QLabel(groupBox), "label_2");
        gridLayout_2->addWidget(label_2, 1, 6);
        plate_lineedit = named(new QLineEdit(groupBox), "plate_lineedit");
        plate_lineedit->setMaximumWidth(75);
        // The same length as in the validator that KeysDialog sets: three digits here, and five
        // for the visit below.
        plate_lineedit->setMaxLength(3);
        gridLayout_2->addWidget(plate_lineedit, 2, 6);
        gridLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 8);

        label_3 = named(new QLabel(groupBox), "label_3");
        gridLayout_2->addWidget(label_3, 1, 9);
        visit_lineedit = named(new QLineEdit(groupBox), "visit_lineedit");
        visit_lineedit->setMaximumWidth(75);
        visit_lineedit->setMaxLength(5);
        gridLayout_2->addWidget(visit_lineedit, 2, 9);
        gridLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 10);

        ok_button = named(new QPushButton(groupBox), "ok_button");
        ok_button->setFocusPolicy(Qt::StrongFocus);
        // Off until KeysDialog::slotEnableOK finds both a study and a plate.
        ok_button->setEnabled(false);
        gridLayout_2->addWidget(ok_button, 2, 11);
        lock_checkbox = named(new QCheckBox(groupBox), "lock_checkbox");
        lock_checkbox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        lock_checkbox->setChecked(false);
        gridLayout_2->addWidget(lock_checkbox, 1, 11);

        // The box spans rows 0 to 4, so the zoom list, the gap and the button in rows 1 to 3 stand
        // beside its middle.
        gridLayout->addWidget(groupBox, 0, 0, 5, 2);
        zoom_combo = named(new QComboBox(form), "zoom_combo");
        zoom_combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Ten blank items hold the places, because retranslateUi sets texts by index and
        // setItemText does nothing for an index that does not exist.
        for (int i = 0; i < 10; ++i)
            zoom_combo->addItem(QString());
        gridLayout->addWidget(zoom_combo, 1, 2);
        gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 2);
        reset_button = named(new QPushButton(form), "reset_button");
        gridLayout->addWidget(reset_button, 3, 2);

        // Comes after the last widget is made, since it takes the pointers by value.
        setTabChain(
            { study_combo, plate_lineedit, visit_lineedit, ok_button, lock_checkbox, zoom_combo, reset_button });
        // Last, because it writes to the widgets and zoom items made above.
        retranslateUi(form);
    }

    void retranslateUi(QWidget *form)
    {
        // Texts are looked up in the context "KeysDialog" by their exact wording, so a changed
        // literal no longer finds its old translation.
        auto tr = [](const char *text) { return QCoreApplication::translate("KeysDialog", text); };
        form->setWindowTitle(tr("Dialog"));
        label->setText(tr("Study:"));
        label_2->setText(tr("Plate:"));
        label_3->setText(tr("Visit:"));
        ok_button->setText(tr("Identify"));
        lock_checkbox->setText(tr("Preserve keys"));
        lock_checkbox->setToolTip(QString());
        // The position is the index in the list: 0 to 7 go up in steps of 25%, so index 3 is 100%,
        // and 8 and 9 are the two fits. The number of entries must match the ten items made in
        // setupUi.
        const char *const zooms[] = { "Zoom 25%", "Zoom 50%", "Zoom 75%", "Zoom 100%", "Zoom 125%", "Zoom 150%",
            "Zoom 175%", "Zoom 200%", "Fit to Height", "Fit to Width" };
        for (int i = 0; i < 10; ++i)
            zoom_combo->setItemText(i, tr(zooms[i]));
        reset_button->setText(tr("Reset Image"));
    }

private:
    // Names a new widget and returns it with its own type, so that making, naming and storing it
    // fit in one statement.
    template <typename W> static W *named(W *w, const char *name)
    {
        w->setObjectName(QLatin1String(name));
        return w;
    }
};

namespace Ui {
// Living in the namespace Ui, the form can have the same name as the dialog class that inherits
// it.
class KeysDialog : public Ui_KeysDialog
{
};
} // namespace Ui
