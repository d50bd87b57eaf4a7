#pragma once

#include "ui_AboutDialog.h"

#include <QDate>
#include <QDialog>
#include <QPixmap>

// The program's About box: logo band, icon, name, version and build date,
// and the copyright line.
class AboutDialog : public QDialog, public Ui::AboutDialog
{
    Q_OBJECT
public:
    AboutDialog(QWidget *parent, const QPixmap &icon, const QString &version);
    // The same with the build date given in the compiler's form ("Mar  7 2026").
    AboutDialog(QWidget *parent, const QPixmap &icon, const QString &version, const QString &buildDateText);

    void setIcon(const QPixmap &icon);
    void setMesg(const QString &text, bool wrap);
    QDate buildDate() const { return built; }

    // The compiler's build date text read as a date; today when unreadable.
    static QDate readBuildDate(const QString &text);

    // Test hook: the next exec() of an AboutDialog returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotOk();

private:
    void build(const QPixmap &icon, const QString &version, const QString &buildDateText);

    QDate built;
};
