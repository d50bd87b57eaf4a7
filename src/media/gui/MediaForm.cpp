#include "media/gui/MediaForm.h"

#include "model/Record.h"
#include "model/Study.h"

MediaForm::MediaForm(QWidget *parent)
    : QDialog(parent)
{ }
