#pragma once

#include <QString>

class QTextStream;

// What the client reads of the server's configuration for a study: the
// inactivity time-out limits and the study's directory on the server.
// Study::parseServerConfig hands its stream here and keeps the values.
struct ServerConfig
{
    bool parse(QTextStream &stream);

    int autoLogoutDefault = 10;
    int autoLogoutMax = 10;
    QString studyDir;
};
