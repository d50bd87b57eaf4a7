/*
 * Starts the client: reads the arguments, sets the process-wide modes, creates the application and
 * then takes one of several ways out. The automatic-logout and lost-connection start modes show a
 * notice and end, while a normal start goes on to the main window and the event loop. A web start
 * must first find registered servers in the usage database. Translators, database object and
 * window live on main's stack, so their order of declaration also fixes their order of
 * destruction.
 */
#include "app/core/AppInfo.h"
#include "app/DEdid.h"
#include "app/core/Restart.h"
#include "app/core/StartOptions.h"
#include "login/WebUsage.h"
#include "lists/gui/ListDialogs.h"
#include "net/gui/NetDialogs.h"
#include "util/ClientModes.h"
#include "util/FreedMemory.h"
#include "util/gui/InputFilter.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <memory>

namespace {

QString systemLocaleName()
{
    // The locale is read once, on the first call; later calls return the same name.
    static const QString name = QLocale::system().name();
    return name;
}

// The notice after an automatic logout or a lost connection: one question,
// and on "Login again" a new start with the passed-on options.
int restartNotice(const QString &title, const QString &message, bool wrap, const QStringList &passedOn)
{
    AskForm ask(nullptr);
    ask.setAttribute(Qt::WA_QuitOnClose);
    ask.setMesg(title, message, QString(), wrap);
    ask.setButtonLabel(QCoreApplication::translate("QCoreApplication", "Login again"),
        QCoreApplication::translate("QCoreApplication", "Exit"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 2));
    ask.activateWindow();
    ask.raise();
    // The restart is tried only on answer 1, since the short circuit skips startDetached()
    // otherwise. The error form appears when that start fails. The result is 0 in either case, so
    // the exit code does not tell whether a new client is running.
    if (ask.exec() == 1 && !Restart::startDetached(passedOn)) {
        MesgForm::critical(nullptr, QStringLiteral("Ostrella - Error"),
            QCoreApplication::translate("QCoreApplication", "Ostrella could not be started again."));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    setUpHeapForLargeLists();
    // The list is built from argv because no application object exists yet to supply the
    // arguments.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // "--version" answers and ends at once, so scripts can check the build.
    if (arguments.contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << AppInfo::clientName() << ' ' << AppInfo::versionText() << '\n';
        return 0;
    }

    const StartOptions options = scanStartArguments(arguments, AppInfo::clientName());
    if (!options.debug)
        qInstallMessageHandler(VXmesgHandler);
    // DataMenu::setupMenus() asks for the web mode while it builds its rows, so the mode has to be
    // set before the window is made.
    setWebClient(options.web);
    setRoamClient(options.roam);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::clientName());
    QApplication::setApplicationVersion(AppInfo::versionText());

    // A missing translation file leaves the texts as written.
    std::vector<std::unique_ptr<QTranslator>> translators;
    // Each translator sits behind a unique_ptr, so the address Qt keeps stays valid while the
    // vector grows. Qt asks the translator installed last first, so a later file wins over an
    // earlier one.
    for (const QString &file :
        translationFiles(QCoreApplication::applicationDirPath(), translationLocale(systemLocaleName()))) {
        auto translator = std::make_unique<QTranslator>();
        (void)translator->load(file);
        QCoreApplication::installTranslator(translator.get());
        translators.push_back(std::move(translator));
    }

    installApplicationBeep();
    installNetDialogs();
    installListDialogs();

    if (options.startMode == QLatin1String("AutoLogout"))
        return restartNotice(
            QStringLiteral("Ostrella") + QCoreApplication::translate("QCoreApplication", " - Auto Logout"),
            QCoreApplication::translate(
                "QCoreApplication", "You have been automatically logged out of your current session."),
            true, options.passedOn);
    if (options.startMode == QLatin1String("NoConnection"))
        return restartNotice(
            QStringLiteral("Ostrella") + QCoreApplication::translate("QCoreApplication", " - Network Error"),
            QCoreApplication::translate("QCoreApplication",
                "Ostrella encountered a communication problem<br>with the server. Unsaved changes (if any) "
                "on the<br>last page you were working on, will be lost."),
            false, options.passedOn);

    QString login;
    QString password;
    if (options.startMode == QLatin1String("NewWindow"))
        splitNewWindowLine(readNewWindowLine(), &login, &password);

    // The web client runs only for the servers and logins registered on this
    // machine.
    WebUsage usage;
    QStringList servers;
    if (options.web) {
        QString message;
        if (!usage.openDB()) {
            message = usage.errMsg;
        } else {
            servers = usage.getServerList(QString());
            if (servers.isEmpty())
                message
                    = QCoreApplication::translate("QCoreApplication", "There are no registered servers and logins.");
        }
        // A failed openDB() leaves servers empty, so the start stops here even when errMsg has no
        // text. This way out returns 1, unlike the notices above, which return 0.
        if (!message.isEmpty() || servers.isEmpty()) {
            MesgForm form(nullptr);
            form.setAttribute(Qt::WA_QuitOnClose);
            form.setWindowTitle(QStringLiteral("Ostrella - Error"));
            form.setMesg(QCoreApplication::translate("QCoreApplication", "Unable to run Ostrella.")
                    + QLatin1String("<br><br>") + message,
                true);
            form.setIcon(QMessageBox::Critical);
            form.setMinimumSize(form.sizeHint() + QSize(20, 2));
            form.activateWindow();
            form.raise();
            form.exec();
            return 1;
        }
    }

    DEdid window(nullptr, {}, login, password, QString(), 0, AppInfo::clientName(), QStringLiteral("Ost"));
    window.restartArgs = options.passedOn;
    // The window gets a pointer to usage, which is declared earlier and therefore outlives it.
    // Without the web option the database was not opened above and servers is empty.
    window.setWebDB(&usage, servers);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}
