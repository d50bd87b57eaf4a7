#pragma once

#include <QPlainTextEdit>

class VXcodeEditor;

// The line-number margin of the code editor.
class VXlineNumber : public QWidget
{
    Q_OBJECT
public:
    explicit VXlineNumber(VXcodeEditor *editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VXcodeEditor *editor;
};

// A plain-text editor with line numbers on its left.
class VXcodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit VXcodeEditor(QWidget *parent = nullptr);

    int lineNumberWidth() const;
    void paintLineNumber(QPaintEvent *event);
    QWidget *lineNumberArea() const { return margin; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void slotUpdateLineNumberWidth();
    void slotUpdateLineNumber(const QRect &rect, int dy);

private:
    VXlineNumber *margin;
};
