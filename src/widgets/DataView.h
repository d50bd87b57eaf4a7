#pragma once

#include "ui_DataView.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// The query and reason panel of the data, fax and list pages: one rich-text
// entry at a time, each with its owner's code, a position counter with
// previous and next buttons, and a reply button.
class DataView : public QWidget, public Ui::DataView
{
    Q_OBJECT
public:
    explicit DataView(QWidget *parent = nullptr);

    void setNavigate(bool on);
    void setReplyVisible(bool on);
    void setReplyEnabled(bool on);
    void setReplyToolTip(const QString &text, const QPixmap &icon);
    void setDataName(const QString &name);
    void setDataList(const QStringList &texts, const QList<int> &codes);
    void updateDataList(const QStringList &texts, const QList<int> &codes);
    void setData(const QString &text, const QString &toolTip);
    void clear();
    void setCurrentCode(int code);
    int getCurrentCode() const;
    int getCurrentIndex() const { return currentIndex; }
    int entryCount() const { return int(dataList.size()); }

public slots:
    void slotPrevData();
    void slotNextData();

signals:
    void ReplyRequest();
    void CodeChanged(int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEntry(int index);
    void setButtons();
    int codeAt(int index) const;
    void takeOver(const QStringList &texts, const QList<int> &codes, int index);

    QStringList dataList;
    QList<int> codeList;
    int currentIndex;
};

// Inserts line feeds so that no line of the text is much longer than width.
QString breakLine(QString text, int width);
