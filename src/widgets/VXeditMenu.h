#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>

class QAction;

// The Edit menu shared by the windows: Undo, Redo, Cut, Copy, Paste, Clear
// and Select All on one attached QLineEdit or QTextEdit. It also guards every
// editor ever attached against a typed or pasted "|" (noPipe) and checks the
// menu's Paste for printable ASCII only (asciiOnly).
class VXeditMenu : public QMenu
{
    Q_OBJECT
public:
    VXeditMenu(QWidget *parent, bool noPipe = true, bool asciiOnly = false);
    VXeditMenu(const QString &title, QWidget *parent, bool noPipe = true, bool asciiOnly = false);

    QMenu *menu() const { return editPopup; }
    void attachWidget(QWidget *widget);
    QWidget *attached() const { return attachedWidget; }
    const QList<QAction *> &actionList() const { return editActions; }

public slots:
    void slotAboutToShow();
    void slotUndo();
    void slotRedo();
    void slotCut();
    void slotCopy();
    void slotPaste();
    void slotClear();
    void slotSelectAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initAction();
    bool refusesPipeIn(bool selectionBuffer) const;

    QList<QAction *> editActions;
    QMenu *editPopup = nullptr;
    QPointer<QWidget> attachedWidget;
    bool noPipe;
    bool asciiOnly;
};
