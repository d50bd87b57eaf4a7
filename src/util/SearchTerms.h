#pragma once

#include <QString>
#include <QStringList>

// Terms of a search text: words, or phrases in apostrophes ('blood pressure').
QStringList parseSearchTerms(const QString &text);

// Page background image names: "plt" and the plate in at least three digits,
// then optionally "_" and the background type ("all" for every type), "_"
// and a suffix, and the file's extension.
QString getImageFileName(unsigned int plate, const QString &type, const QString &suffix);
QString getDefaultImageFileName(const QString &name, bool allTypes);
QString stripBkgdType(const QString &name);

bool sortStrAsUInt(const QString &a, const QString &b);

// Whether a file (isFile) or a folder may be written; on false, error says why.
bool isFileWritable(const QString &path, QString &error, bool isFile);
