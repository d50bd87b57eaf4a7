#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

class QFrame;
class QLabel;
class QToolButton;

// The small frameless "Loading..." dialog the media stack shows while a
// document it fetches from the server has not arrived. Six squares light up
// one after another; the dialog closes when the awaited name arrives or when
// the user presses its close button (the fetch goes on either way).
class BusyForm : public QDialog
{
    Q_OBJECT
public:
    explicit BusyForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~BusyForm() override;

    void setKey(const QString &key);
    void setText(const QString &text);

    QTimer *updateTimer = nullptr;
    int dotIndex = 0;
    QList<QLabel *> dotLabels;
    QString busyKey;

    QFrame *busyFm = nullptr;
    QToolButton *closeBtn = nullptr;
    QLabel *msgLbl = nullptr;
    QLabel *lbl0 = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lbl5 = nullptr;

public slots:
    // Start and stop the squares with the dialog.
    virtual int exec();
    virtual bool close();

    void slotUpdate();
    void slotClose();
    // Closes the dialog when the arrived name is the awaited one.
    void slotClose(QString key);
};
