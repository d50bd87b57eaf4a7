#pragma once

// The Reasons view's pictures and the reading of its compressed site list,
// from the lists' shared helpers where the build has them.

#if __has_include("qc/gui/QcListCommon.h")
#include "qc/gui/QcListCommon.h"
#else
#include "qc/gui/images/rsnform_xpm.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QtEndian>

namespace QcListCommon {

inline QPixmap picture(const QString &name)
{
    static const QHash<QString, const char *const *> images = {
        { QStringLiteral("folder_closed_xpm"), folder_closed_xpm },
        { QStringLiteral("folder_open_xpm"), folder_open_xpm },
        { QStringLiteral("green_ck_xpm"), green_ck_xpm },
        { QStringLiteral("T_green_ck_xpm"), T_green_ck_xpm },
        { QStringLiteral("t_green_ck_xpm"), t_green_ck_xpm },
        { QStringLiteral("yellow_dash_xpm"), yellow_dash_xpm },
        { QStringLiteral("T_yellow_dash_xpm"), T_yellow_dash_xpm },
        { QStringLiteral("t_yellow_dash_xpm"), t_yellow_dash_xpm },
        { QStringLiteral("red_x_xpm"), red_x_xpm },
        { QStringLiteral("T_red_x_xpm"), T_red_x_xpm },
        { QStringLiteral("t_red_x_xpm"), t_red_x_xpm },
    };
    const char *const *xpm = images.value(name, nullptr);
    return xpm ? QPixmap(xpm) : QPixmap();
}

inline QString taskPictureName(const char *base, int task)
{
    const QString name = QLatin1String(base);
    return task == 1 ? QStringLiteral("T_") + name : task == 2 ? QStringLiteral("t_") + name : name;
}

// False when the body does not uncompress: a failed fetch, never an empty
// site.
inline bool uncompressList(const QByteArray &raw, QByteArray &text)
{
    text.clear();
    if (raw.size() < 4)
        return false;
    const quint32 expected = qFromBigEndian<quint32>(raw.constData());
    text = qUncompress(raw);
    return expected == 0 ? text.isEmpty() : quint32(text.size()) == expected;
}

} // namespace QcListCommon
#endif
