#pragma once

#include <QString>

// What a writer left on disk, checked after it says it is done. Qt's PDF
// writer ends without a word when the disk fills or a write is refused: the
// file is there, empty or cut short. Every writer of a PDF the user asked
// for asks here before it calls the file saved or sends it on.
namespace WrittenFile {

// True when `path` is a plain file holding a whole PDF: its last bytes are
// the trailer ("startxref", an offset, "%%EOF") and the offset points at
// the cross-reference table inside the file. A file cut anywhere fails:
// either the trailer is missing or the table is not where it says.
bool isWholePdf(const QString &path);

// Removes what a failed write left at `path`, when it is a plain file; a
// device or a pipe named as the output is never removed.
void removeLeft(const QString &path);

// `isWholePdf`, and when it is not, `removeLeft`: true when the file stays.
bool keepWholePdf(const QString &path);

} // namespace WrittenFile
