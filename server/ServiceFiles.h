#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the server's commands share of the files they keep: the data
// folder's flat files read as text, and the names and formats under which
// images are stored, so that every command spells a file one way.

bool readFile(const QString &path, QByteArray &out);
// The lines of a text that are not blank, without their carriage returns.
QStringList textLines(const QByteArray &bytes);

// The image formats the image store keeps (those the image request serves).
bool imageFormat(const QString &format, QString &ext);
// An image id as a file name: a raster name "yyww/ppppsss" keeps its one
// "/" as "_"; anything else must already be a plain name. A name ending in
// "_hd" is the high-resolution form of another image, the server's own.
bool imageFileName(const QString &imageId, QString &out);
// Whether an image of that file name is stored, in any format: a new one
// beside it would be read in its place.
bool imageStored(const QString &imagesDir, const QString &file);
// The names read from one image file: its own, and each with one of its
// "_" as the "/" of a raster name ("2612/0003001" is read from
// "2612_0003001"). The image fetch takes every "/" as "_" and no name
// with more than one, so no other name reaches the file.
QStringList namesOfImageFile(const QString &file);
// The file of the study image a router page is filed as: "2612.0003001"
// becomes "2612_0003001", the page's image "2612/0003001".
QString studyFileOfRouterPage(const QString &page);
// The `sequence` prefix an image name is made of ("2651R1001" for
// "2651R1001001", "2651/1001001" and the file "2651_1001001"); empty for a
// name of another form.
QString sequencePrefixOf(const QString &imageId);
