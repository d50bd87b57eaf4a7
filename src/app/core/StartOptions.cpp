/*
 * Reads the command line into StartOptions, rebuilds the argument list for a restart, and passes a
 * login through standard input as one line. newWindowLine writes that line; readNewWindowLine and
 * splitNewWindowLine take it in and apart.
 */
#include "app/core/StartOptions.h"

#include <QFile>

#include <cstdio>

StartOptions scanStartArguments(const QStringList &arguments, const QString &appName)
{
    StartOptions options;
    options.startMode = appName;
    for (int i = 1; i < arguments.count(); ++i) {
        const QString &arg = arguments.at(i);
        // Taken out of passedOn, so that restartArguments can add its own start option without an
        // old one beside it. "-start=a=b" gives the mode "a=b".
        if (arg.startsWith(QLatin1String("-start="))) {
            options.startMode = arg.section(QLatin1Char('='), 1);
            continue;
        }
        // Prefix tests: "-webx" sets `web` too. The argument is still passed on.
        if (arg.startsWith(QLatin1String("-web")))
            options.web = true;
        else if (arg.startsWith(QLatin1String("-roam")))
            options.roam = true;
        else if (arg.startsWith(QLatin1String("-debug")))
            options.debug = true;
        options.passedOn.append(arg);
    }
    return options;
}

QStringList restartArguments(const QStringList &passedOn, const QString &startOption)
{
    QStringList args = passedOn;
    args.append(startOption);
    return args;
}

QString translationLocale(const QString &systemLocale)
{
    static const QStringList outsideMainland
        = { QStringLiteral("zh_HK"), QStringLiteral("zh_TW"), QStringLiteral("zh_MO"), QStringLiteral("zh_SG") };
    return outsideMainland.contains(systemLocale) ? QStringLiteral("zh_CN") : systemLocale;
}

QStringList translationFiles(const QString &programDir, const QString &locale)
{
    QStringList files;
    // Gives names such as "/edc_mac_fr_FR" after the folder, without an extension. Qt searches the
    // translator installed last first, so order decides which text wins.
    for (const char *prefix : { "/edchelp_", "/router_", "/edc_", "/ostrella_" })
        files.append(programDir + QLatin1String(prefix) + QLatin1String("mac_") + locale);
    return files;
}

QByteArray newWindowLine(const QString &login, const QString &password)
{
    // simplified turns a line feed inside a value into a blank, which keeps the result one line;
    // runs of blanks shrink to one.
    return (login.simplified() + QLatin1Char('|') + password.simplified() + QLatin1Char('\n')).toUtf8();
}

bool splitNewWindowLine(const QByteArray &line, QString *login, QString *password)
{
    const QString text = QString::fromUtf8(line);
    // "ann|x|y" splits into "ann" and "x|y".
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        login->clear();
        password->clear();
        return false;
    }
    *login = text.left(bar);
    // The line feed stays; the login window reads its fields simplified.
    *password = text.mid(bar + 1);
    return true;
}

QByteArray readNewWindowLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QByteArray();
    char buffer[1024];
    // readLine keeps one byte of the buffer for the closing zero, hence 1023 bytes of content.
    const qint64 n = in.readLine(buffer, sizeof buffer);
    in.close();
    if (n <= 0)
        return QByteArray();
    return QByteArray(buffer, int(n));
}

void VXmesgHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !message.isEmpty()) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        // Qt ends the program once a fatal message's handler returns, so the text is flushed
        // before that.
        std::fflush(stderr);
    }
}
