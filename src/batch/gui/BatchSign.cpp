#include "batch/gui/BatchSign.h"

#include "model/Study.h"

BatchSign::BatchSign(QWidget *parent)
    : QDialog(parent)
{ }
