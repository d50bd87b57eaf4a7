#include "output/gui/BookmarkForm.h"

BookmarkForm::BookmarkForm(QWidget *parent, bool, bool)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BookmarkForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Create Patient Packages"));
}

void BookmarkForm::setPdfPerm(bool bookmarks, bool packages, bool atMods)
{
    pdfBookmarks = bookmarks;
    pdfPackages = packages;
    pdfAtMods = atMods;
}
