#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the command line asks of one start of the program, and the pieces
// the program needs to start itself anew.

struct StartOptions
{
    // The text after the first "=" of the last "-start=" argument; the
    // application's name (which matches no mode) when there is none.
    QString startMode;
    // Every argument but the "-start=" ones, in command-line order; every
    // restart passes them on.
    QStringList passedOn;
    bool web = false;
    bool roam = false;
    bool debug = false;
};

// Scans the arguments from the second on (the first is the program's path);
// each is tested by case-sensitive prefix, first match wins.
StartOptions scanStartArguments(const QStringList &arguments, const QString &appName);

// The argument list of a restart: the passed-on options followed by one
// start option ("-start=AutoLogout", "-start=NoConnection").
QStringList restartArguments(const QStringList &passedOn, const QString &startOption);

// The locale part of the translation file names: the system locale, with the
// Chinese locales outside the mainland read as "zh_CN".
QString translationLocale(const QString &systemLocale);
// The four translation files, in the order they are installed.
QStringList translationFiles(const QString &programDir, const QString &locale);

// The line a new login window reads from its standard input: the login name
// and the password joined by "|", ended by a line feed, in UTF-8.
QByteArray newWindowLine(const QString &login, const QString &password);
// Splits that line at its first "|" only, so a password may itself hold "|".
// False (both left empty) for a line without "|".
bool splitNewWindowLine(const QByteArray &line, QString *login, QString *password);
// Reads the line from standard input: at most 1023 bytes.
QByteArray readNewWindowLine();

// The message handler of a start without "-debug": critical and fatal
// messages go to standard error, the others are dropped.
void VXmesgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
