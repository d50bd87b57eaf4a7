#pragma once

#include "import/VXImage.h"

#include <QImage>
#include <QScrollArea>
#include <QString>

class DBhandler;
class FaxViewer;

// The page view of the router window: shows the routable page chosen in the
// page list through its viewer, hands the menu's page repairs to it, keeps
// its own copy of the page in step, and files the page on the server
// (identify), cuts it in two (two new page images) or saves it to a file
// (move).
class RouterView : public QScrollArea
{
    Q_OBJECT
public:
    RouterView(DBhandler *broker, QWidget *parent = nullptr);

    FaxViewer *viewer() const { return faxViewer; }
    const VXImage &image() const { return page; }
    QString faxName() const { return name; }
    float zoomSetting() const { return zoom; }

    // The folder the last move saved in, for the rest of the run.
    static QString lastFolder();
    static void setLastFolder(const QString &folder);

signals:
    void message(QString text);
    void message2(QString text);
    void imageProcessed(bool identified);
    void imageAltered(bool altered);
    void imageCut();
    void V3values(int study, int plate, int visit, bool hasVisit);

public slots:
    void alignReadBarcode();
    void rotateOperation();
    void shiftOperation();
    void setZoomIndex(int index);
    void updateImageZoom();
    void identifyOperation();
    void slotIdentified(int study, int plate, int visit, bool hasVisit);
    void truncateOperation();
    void trimWidthOperation();
    void cutOperation();
    void rot90Operation();
    void rot90CCWOperation();
    void rot90ScaleOperation();
    void rot90CCWScaleOperation();
    void moveOperation();
    void setFaxName(QString faxName);
    void setImage(VXImage image);
    void flipImage();
    void finishCutOperation(int row);
    void slotMessage(QString text);
    void slotImageChanged(QImage image);
    void pagesSelected(int n);

private:
    void sizeText();
    void applyZoom(double z);
    // The page as PNG bytes; false when it could not be encoded.
    static bool encodePng(const QImage &image, QByteArray &bytes);
    bool sendAndWait(int code, const QString &first, const QString &second, const QByteArray &body);

    QString name;
    VXImage page;
    DBhandler *db;
    FaxViewer *faxViewer;
    int selected = 0;
    float zoom = 1.0f;
};
