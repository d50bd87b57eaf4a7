#pragma once

class QImage;
class QWidget;

// The snapshot of the player and of the image view: asks for a file name and
// saves the picture to it in the format the name's suffix names. A failed
// save is told in a message box over `over`, with the formats that can be
// written; a cancelled dialog saves nothing.
void saveSnapshotAs(QWidget *over, const QImage &picture);
