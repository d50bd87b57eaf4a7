/*
 * Opens a help profile, creates the help window for it and passes later requests on to that
 * window. openProfile() has to succeed first: until then the calls for pages do nothing, and
 * show() can only repeat the last error.
 */
#include "help/gui/EdcHelp.h"

#include "help/Config.h"
#include "help/gui/MainWindow.h"
#include "widgets/MesgForm.h"

#include <QDate>
#include <QLocale>

EdcHelp::EdcHelp(QObject *parent)
    : QObject(parent)
{ }

EdcHelp::~EdcHelp()
{
    // The QPointer turns null when the window is destroyed elsewhere, so it is not deleted twice.
    delete window;
}

bool EdcHelp::openProfile(const QString &profile, bool standalone)
{
    Config *config = Config::loadConfig(profile);
    if (!config) {
        lastError = QStringLiteral("Unable to open '%1'.").arg(QString::fromLatin1(profile.toLatin1()));
        emit OpenProfileError(lastError);
        return false;
    }

    home = config->homePage();
    // "/doc/html/index.html" gives "/doc/html/", the prefix for chapter names; a home page without
    // a slash gives an empty folder.
    homeFolder = home.left(home.lastIndexOf(QLatin1Char('/')) + 1);

    window = new MainWindow(standalone);
    window->setObjectName(standalone ? QStringLiteral("ZAzura") : QStringLiteral("EdcHelpWindow"));
    // Standalone, the bridge answers the About signal itself; otherwise whoever embeds it must
    // connect to the signal.
    if (standalone)
        connect(this, &EdcHelp::HelpAboutApplication, this, &EdcHelp::slotHelpAbout);
    connect(window.data(), &MainWindow::HelpAboutApplication, this, &EdcHelp::HelpAboutApplication);
    window->setVisible(true);
    window->showLinks(config->source());
    return true;
}

void EdcHelp::show()
{
    if (window) {
        window->raise();
        window->showNormal();
    } else if (!lastError.isEmpty()) {
        emit OpenProfileError(lastError);
    }
}

void EdcHelp::close()
{
    if (window && window->isVisible())
        window->close();
}

bool EdcHelp::isVisible() const
{
    return window && window->isVisible();
}

void EdcHelp::slotOpenHomePage()
{
    if (window)
        window->showLink(home);
}

void EdcHelp::slotOpenChapter(const QString &chapter)
{
    if (window)
        window->showLink(homeFolder + chapter);
}

void EdcHelp::slotHelpAbout()
{
    // __DATE__ has English month names and pads a one-digit day with a second space, hence the C
    // locale and simplified().
    const QDate built = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    MesgForm dlg(nullptr);
    dlg.setWindowTitle(tr("ZAzura - About"));
    dlg.setMesg(tr("<b>Ostrella Help</b><p>Built %1.</p>").arg(built.toString(Qt::ISODate)), false);
    dlg.setMinimumSize(dlg.sizeHint() + QSize(20, 20));
    dlg.exec();
}

MainWindow *EdcHelp::helpWindow() const
{
    return window;
}
