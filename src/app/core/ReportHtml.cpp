/*
 * Opens a UTF-8 page whose body and html elements the caller must close.
 */
#include "app/core/ReportHtml.h"

QString ReportHtml::opening()
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head>\n"
                          "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
                          "</head>\n<body>\n");
}
