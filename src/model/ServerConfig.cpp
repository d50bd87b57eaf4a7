/*
 * Scans the configuration line by line, takes the two prefixes it knows and skips the rest. If a
 * setting is repeated, the last line wins.
 */
#include "model/ServerConfig.h"

#include <QTextStream>

bool ServerConfig::parse(QTextStream &stream)
{
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.startsWith(QLatin1String("AUTO_LOGOUT"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            int def = value.section(QLatin1Char('|'), 0, 0).toInt();
            int max = value.section(QLatin1Char('|'), 1, 1).toInt();
            if (max == 0)
                max = 10;
            // The default can't exceed the maximum: "5|30" is kept, "0|30" gives 30 and 30, and
            // "20|0" gives 10 and 10.
            if (def == 0 || max < def)
                def = max;
            autoLogoutDefault = def;
            autoLogoutMax = max;
        } else if (line.startsWith(QLatin1String("STUDY_DIR"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            studyDir = eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return stream.atEnd();
}
