// Draws the blank CRF page of every plate of a study setup: the plate's
// title, and for each placed field its label and its boxes where the setup
// places them, so the demo's backgrounds always match its setup.
//   vxbackgrounds SETUP.json OUTDIR
#include "PlateBackground.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: vxbackgrounds SETUP.json OUTDIR\n", stderr);
        return 2;
    }
    QFile setup(QString::fromLocal8Bit(argv[1]));
    if (!setup.open(QIODevice::ReadOnly)) {
        std::fputs("vxbackgrounds: cannot read the setup\n", stderr);
        return 1;
    }
    const QJsonObject study = QJsonDocument::fromJson(setup.readAll()).object().value("study").toObject();
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);
    const QJsonArray plates = study.value("plates").toArray();
    for (const QJsonValue &pv : plates)
        if (!drawPlateBackground(pv.toObject(), outDir, study.value("name").toString()))
            return 1;
    return 0;
}
