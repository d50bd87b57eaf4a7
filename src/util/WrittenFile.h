#pragma once

#include <QString>

// What a writer left on disk, checked after it says it is done. Qt's PDF
// writer ends without a word when the disk fills or a write is refused: the
// file is there, empty or cut short. The writer of every file the user asks
// for (OutputFile) asks here before a printed file takes its name, and a
// mailed PDF before it goes.
namespace WrittenFile {

// True when `path` is a plain file holding a whole PDF: its last bytes are
// the trailer ("startxref", an offset, "%%EOF") and the offset points at
// the cross-reference table inside the file. A file cut anywhere fails:
// either the trailer is missing or the table is not where it says.
bool isWholePdf(const QString &path);

} // namespace WrittenFile
