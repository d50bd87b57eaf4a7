#pragma once

#include <QString>

// The program's one version: the login window and its request, the About
// box, the setup it writes, the batch logs and every PDF carry it. It lives
// at the bottom of the layers so that every folder names the same text.
inline constexpr char programVersion[] = "2016.0.1";

inline QString programVersionText()
{
    return QString::fromLatin1(programVersion);
}

// The creator a PDF written by the program names.
inline QString programCreatorText()
{
    return QStringLiteral("Ostrella ") + programVersionText();
}
