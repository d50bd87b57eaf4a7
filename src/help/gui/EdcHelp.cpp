#include "help/gui/EdcHelp.h"

#include "widgets/VXhtmlView.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

EdcHelp::EdcHelp(QObject *parent)
    : QObject(parent)
{ }

EdcHelp::~EdcHelp()
{
    delete window;
}

// A profile names its home page in the "startPage" element or the "ref" of
// its first section.
bool EdcHelp::openProfile(const QString &profile, bool standalone)
{
    QFile f(profile);
    QString start;
    if (f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&f);
        while (!xml.atEnd() && start.isEmpty()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("startPage"))
                start = xml.readElementText().trimmed();
            else if (xml.name() == QLatin1String("section") && xml.attributes().hasAttribute(QLatin1String("ref")))
                start = xml.attributes().value(QLatin1String("ref")).toString();
        }
    }
    if (start.isEmpty()) {
        lastError = tr("Unable to open '%1'.").arg(profile);
        emit OpenProfileError(lastError);
        return false;
    }
    const QString folder = profile.left(profile.lastIndexOf(QLatin1Char('/')) + 1);
    home = start.startsWith(QLatin1Char('/')) ? start : folder + start;
    homeFolder = home.left(home.lastIndexOf(QLatin1Char('/')) + 1);
    if (!window) {
        auto *view = new VXhtmlView();
        view->setObjectName(standalone ? QStringLiteral("ZAzura") : QStringLiteral("EdcHelpWindow"));
        view->setAttribute(Qt::WA_QuitOnClose, standalone);
        view->resize(800, 600);
        window = view;
    }
    slotOpenHomePage();
    window->show();
    return true;
}

void EdcHelp::show()
{
    if (!window) {
        if (!lastError.isEmpty())
            emit OpenProfileError(lastError);
        return;
    }
    window->raise();
    window->showNormal();
}

bool EdcHelp::isVisible() const
{
    return window && window->isVisible();
}

void EdcHelp::slotOpenHomePage()
{
    if (!window)
        return;
    QFile f(home);
    window->setSearchPaths({ homeFolder });
    if (f.open(QIODevice::ReadOnly))
        window->setHtml(QString::fromUtf8(f.readAll()));
}

void EdcHelp::slotOpenChapter(const QString &chapter)
{
    if (!window)
        return;
    QFile f(homeFolder + chapter);
    if (f.open(QIODevice::ReadOnly))
        window->setHtml(QString::fromUtf8(f.readAll()));
}
