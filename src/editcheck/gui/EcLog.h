#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The edit-check message log: the lines that checks report and the trace
// lines that go to no file, with a Clear button while a trace runs into it.
class EcLog : public QWidget
{
    Q_OBJECT
public:
    explicit EcLog(QWidget *parent = nullptr);

    void setEnableClear(bool on);
    // Appends the text and scrolls to it.
    void insertMesg(const QString &text);
    QString text() const;
    QPushButton *clearButton() const { return clear; }

private:
    QPlainTextEdit *view;
    QPushButton *clear;
};
