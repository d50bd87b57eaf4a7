#include "output/gui/BookmarkForm.h"

#include "widgets/ModalSeam.h"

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

void BookmarkForm::setEnableOpt(bool page, bool assessment, bool openAssessments, bool patient, bool taskSet)
{
    enableOpt[0] = page;
    enableOpt[1] = assessment;
    enableOpt[2] = openAssessments;
    enableOpt[3] = patient;
    enableOpt[4] = taskSet;
}

int BookmarkForm::exec()
{
    // A queued answer of 1 stands for the create button: the dialog asks for
    // the PDF and stays open until the writer closes it.
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("BookmarkForm"), &answer)) {
        if (answer == 1)
            emit CreateBookmark();
        return result();
    }
    return QDialog::exec();
}
