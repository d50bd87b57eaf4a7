#include "util/ExternalPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

namespace {

int mail_timeout = 120000;

QString tr(const char *text)
{
    return QCoreApplication::translate("QCoreApplication", text);
}

QString mailPacker()
{
    const QString dir = qEnvironmentVariable("VESSARO_DIR");
    if (!dir.isEmpty())
        return dir + QStringLiteral("/bin/mpack");
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mpack"));
}

// Programs that would read the PDF file as a script.
bool isInterpreter(const QString &program)
{
    static const QStringList shells = { QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"),
        QStringLiteral("zsh"), QStringLiteral("ksh"), QStringLiteral("csh"), QStringLiteral("tcsh"),
        QStringLiteral("fish"), QStringLiteral("env") };
    return shells.contains(QFileInfo(program).fileName());
}

// The viewer as an absolute path: a bare name is looked up only in the
// absolute folders of the search path.
QString resolveViewer(const QString &viewer)
{
    if (QFileInfo(viewer).isAbsolute())
        return viewer;
    if (viewer.contains(QLatin1Char('/')))
        return QString();
    QStringList dirs;
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : path) {
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    }
    return dirs.isEmpty() ? QString() : QStandardPaths::findExecutable(viewer, dirs);
}

// A header value as the packer gets it: a line break would end the header
// and let the rest stand as one of its own, so every control character
// becomes a blank and runs of blanks one.
QString oneLineHeader(const QString &value)
{
    QString line = value;
    for (QChar &ch : line) {
        if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    }
    return line.simplified();
}

} // namespace

// An address the packer could take for an option, or that holds blanks or
// control characters, is no address.
bool isSafeAddress(const QString &address)
{
    if (address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar ch : address) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void setMailTimeout(int milliseconds)
{
    mail_timeout = milliseconds;
}

int mailTimeout()
{
    return mail_timeout;
}

bool sendEmail(
    const QString &fOption, const QString &address, const QString &subject, const QString &file, QString &message)
{
    const QString program = mailPacker();
    if (address.isEmpty() || file.isEmpty()) {
        message = tr("Email address and file name must be specified.");
        return false;
    }
    if (!isSafeAddress(address)) {
        message = tr("Invalid email address: %1").arg(address);
        return false;
    }

    QStringList arguments;
    if (!fOption.isEmpty())
        arguments << QStringLiteral("-F %1").arg(fOption);
    const QString header = oneLineHeader(subject);
    if (!header.isEmpty())
        arguments << QStringLiteral("-s %1").arg(header);
    arguments << file << address;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, arguments, QIODevice::ReadOnly);
    limit.start(mail_timeout);
    // The user interface stays live while the packer works.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    limit.stop();

    if (process.error() == QProcess::FailedToStart) {
        message = tr("Error: unable to start program") + QLatin1Char(' ') + program;
        return false;
    }
    if (timedOut) {
        process.kill();
        process.waitForFinished(3000);
    }

    QByteArray output = process.readAll();
    const int nul = int(output.indexOf('\0'));
    if (nul >= 0)
        output.truncate(nul);
    message = QString::fromLatin1(output).trimmed();

    if (timedOut || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (message.isEmpty())
            message = tr("Error: unable to send email.");
        return false;
    }
    return true;
}

QString pdfViewer()
{
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return QString();
    QFile file(home + QDir::separator() + QStringLiteral(".mailcap"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().simplified();
        if (!line.startsWith(QLatin1String("application/pdf;")))
            continue;
        const QString command = line.mid(line.indexOf(QLatin1Char(';')) + 1).simplified();
        if (!command.contains(QLatin1String("%s")))
            return QString();
        return command.section(QLatin1Char(' '), 0, 0);
    }
    return QString();
}

bool openPdfFile(QWidget *parent, QString fileName)
{
    Q_UNUSED(parent)
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return false;
    QString viewer = pdfViewer();
    if (viewer.isEmpty())
        viewer = QStringLiteral("acroread");
    if (isInterpreter(viewer))
        return false;
    const QString program = resolveViewer(viewer);
    if (program.isEmpty())
        return false;
    // The viewer outlives this call, and the program too: it starts
    // detached, so no process object is left behind while it runs. The
    // path is absolute so that a name beginning with "-" is no option.
    return QProcess::startDetached(program, QStringList { QFileInfo(fileName).absoluteFilePath() });
}
