#pragma once

#include <QByteArray>
#include <QString>

namespace ost {

// Folder of the fixtures under tests/data (set by CTest, with the source
// tree's copy as the fall-back).
QString testDataDir();

// Full path of a fixture, "model/visitmap.txt" for tests/data/model/visitmap.txt.
QString fixturePath(const QString &relative);

// The bytes of a fixture; an empty array (and a test warning) when missing.
QByteArray readFixture(const QString &relative);

// The build folder, where the programs and generated certificates live.
QString buildDir();

} // namespace ost
