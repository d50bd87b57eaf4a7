/*
 * Runs the site, visit, plate and level lookups for search dialogs. Each lookup slot hands its
 * kind, the study and its box to lookupSet, along with the slot that takes the chosen value and
 * writes it into that box. Without a lookupSet the lookups do nothing.
 */
#include "lists/gui/SearchDialog.h"

#include "lists/gui/SearchLookups.h"
#include "model/Study.h"

SearchDialog::SearchDialog(QWidget *parent)
    : QDialog(parent)
{ }

// The boxes are only borrowed. One may be null, in which case its selection slot ignores the
// value.
void SearchDialog::setLookupBoxes(QLineEdit *site, QLineEdit *visit, QLineEdit *plate, QLineEdit *level)
{
    siteBox = site;
    visitBox = visit;
    plateBox = plate;
    levelBox = level;
}

void SearchDialog::slotSiteLookup()
{
    if (lookupSet)
        lookupSet->run(SearchLookups::Site, study, siteBox, this, &SearchDialog::slotSiteSelected);
}

void SearchDialog::slotVisitLookup()
{
    if (lookupSet)
        lookupSet->run(SearchLookups::Visit, study, visitBox, this, &SearchDialog::slotVisitSelected);
}

void SearchDialog::slotPlateLookup()
{
    if (lookupSet)
        lookupSet->run(SearchLookups::Plate, study, plateBox, this, &SearchDialog::slotPlateSelected);
}

void SearchDialog::slotLevelLookup()
{
    if (lookupSet)
        lookupSet->run(SearchLookups::Level, study, levelBox, this, &SearchDialog::slotLevelSelected);
}

// An empty value keeps the present text, and a chosen one replaces it instead of being added.
void SearchDialog::slotSiteSelected(const QString &value)
{
    if (!value.isEmpty() && siteBox)
        siteBox->setText(value);
}

void SearchDialog::slotVisitSelected(const QString &value)
{
    if (!value.isEmpty() && visitBox)
        visitBox->setText(value);
}

void SearchDialog::slotPlateSelected(const QString &value)
{
    if (!value.isEmpty() && plateBox)
        plateBox->setText(value);
}

void SearchDialog::slotLevelSelected(const QString &value)
{
    if (!value.isEmpty() && levelBox)
        levelBox->setText(value);
}
