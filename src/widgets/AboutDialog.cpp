#include "widgets/AboutDialog.h"

#include "app/core/AppInfo.h"
#include "widgets/ModalSeam.h"

AboutDialog::AboutDialog(QWidget *parent, const QPixmap &icon, const QString &version)
    : QDialog(parent)
{
    build(icon, version, QStringLiteral(__DATE__));
}

AboutDialog::AboutDialog(QWidget *parent, const QPixmap &icon, const QString &version, const QString &buildDateText)
    : QDialog(parent)
{
    build(icon, version, buildDateText);
}

// "Mar  7 2026" is simplified to single blanks and split into "Mar", "7" and "2026", giving month
// 3, day 7, year 2026.
QDate AboutDialog::readBuildDate(const QString &text)
{
    // The "000" entry fills index 0, so that the index of "Jan" is already month number 1.
    static const QStringList months { QStringLiteral("000"), QStringLiteral("Jan"), QStringLiteral("Feb"),
        QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
        QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"),
        QStringLiteral("Nov"), QStringLiteral("Dec") };
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    // An unknown or absent month gives -1, which makes the date invalid and leads to the fallback
    // of today.
    const int month = int(months.indexOf(words.value(0)));
    const int day = words.value(1).toInt(nullptr, 10);
    const int year = words.value(2).toInt(nullptr, 10);
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate::currentDate();
}

void AboutDialog::build(const QPixmap &icon, const QString &version, const QString &buildDateText)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(AppInfo::clientName() + tr(" - About"));
    setModal(true);
    okBtn->setDefault(true);
    okBtn->setMinimumWidth(90);
    logoLbl->setPixmap(QPixmap(QStringLiteral(":/tavo_logo.png")));
    // Must be set before the two texts below: 7 March 2026 yields "2016-2026" in one and
    // "2026/03/07" in the other.
    built = readBuildDate(buildDateText);
    copyright->setText(QStringLiteral("<p><font size=2 color=#808080>")
        + tr("Copyright &copy; 2016-%1 Vessaro. All rights reserved.").arg(built.year())
        + QStringLiteral("</font></p>"));
    mesgLbl->setWordWrap(false);
    mesgLbl->setText(QStringLiteral("<font size=4>") + AppInfo::clientName().toHtmlEscaped()
        + QStringLiteral("</font><br><font size=2>") + tr("Version: %1").arg(version.toHtmlEscaped())
        + QStringLiteral("&nbsp;&nbsp;(") + tr("Build: %1").arg(built.toString(QStringLiteral("yyyy/MM/dd")))
        + QStringLiteral(")</font>"));
    iconLbl->setPixmap(icon);
    connect(okBtn, &QPushButton::clicked, this, &AboutDialog::slotOk);
    resize(368, 270);
}

void AboutDialog::setIcon(const QPixmap &icon)
{
    iconLbl->setPixmap(icon);
}

// Replaces the whole name, version and build text. The text is not escaped here, so markup in it
// takes effect.
void AboutDialog::setMesg(const QString &text, bool wrap)
{
    mesgLbl->setText(text);
    mesgLbl->setWordWrap(wrap);
}

void AboutDialog::slotOk()
{
    accept();
}

void AboutDialog::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("AboutDialog"), answer);
}

int AboutDialog::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("AboutDialog"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("AboutDialog"), windowTitle(), mesgLbl->text());
        // Keeps result() equal to the returned value, as after a real run.
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
