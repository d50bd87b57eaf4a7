#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace ost {

QString testDataDir()
{
    const QString fromEnv = qEnvironmentVariable("OST_TEST_DATA");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(OST_SOURCE_DIR "/tests/data");
}

QString fixturePath(const QString &relative)
{
    return QDir(testDataDir()).filePath(relative);
}

QByteArray readFixture(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("fixture %s cannot be read", qPrintable(file.fileName()));
        return {};
    }
    return file.readAll();
}

QString buildDir()
{
    const QString fromEnv = qEnvironmentVariable("OST_BUILD_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(OST_BINARY_DIR);
}

} // namespace ost
