#pragma once

// The blank CRF page of a plate of a study setup: the plate's title, and for
// each placed field its label and its boxes where the setup places them.
// vxbackgrounds draws every plate with it; vxdemodocs draws again the plate
// it gives new fields. Text needs a QGuiApplication.

#include <QJsonObject>
#include <QString>

// Writes OUTDIR/pltNNN.png; false where it cannot be written.
bool drawPlateBackground(const QJsonObject &plate, const QString &outDir, const QString &studyName);
