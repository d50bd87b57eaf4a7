/*
 * Keeps the manager and parent; the header's setters fill the rest.
 */
#include "fax/ReviewForm.h"

#include "media/gui/MediaManager.h"
#include "model/Study.h"

ReviewForm::ReviewForm(MediaManager *m, QWidget *parent)
    : QDialog(parent)
    , manager(m)
{ }
