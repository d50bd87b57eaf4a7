#pragma once

#include "app/ViewPage.h"

#include <QStringList>

class MediaManager;
// The Faxes view. Until it is built it keeps only its selection settings.
class FaxForm : public ViewPage
{
    Q_OBJECT
public:
    FaxForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    QString getFaxSettings() const { return faxSettings; }
    bool saveOnExit() override { return true; }
    // Opens a fax page by its image name or by its keys; until the view is
    // built it only notes what was asked.
    void openFaxPage(const QString &image, int field, int code)
    {
        lastOpened = QStringList { image, QString::number(field), QString::number(code) };
    }
    void openFaxPage(qint64 id, int visit, int plate, int field, int code)
    {
        lastOpened = QStringList { QString::number(id), QString::number(visit), QString::number(plate),
            QString::number(field), QString::number(code) };
    }
    // The query problem code chosen in the view's problem-code chooser.
    int getCurrentProbCode() const { return currentProbCode; }
    QStringList lastOpened;
    int currentProbCode = 0;
    QString faxSettings;
};
