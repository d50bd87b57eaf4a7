#pragma once

#include "ui_ImpFile.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTextStream>

class ImpData;
class ImpMap;
class QAction;
class QMenu;

// The first step of the data import: the plate to import into, the
// delimited data file and how it is written, an optional field map file and
// an optional preview limit. OK loads the file into the wizard's import data
// table; a preview load keeps the file open so the rest can follow.
class ImpFile : public QDialog, public Ui::ImpFile
{
    Q_OBJECT
public:
    // The first entry of the date format list: the study setup's formats.
    static const char *const VX_DATE_FMT_SETUP;

    explicit ImpFile(QWidget *parent = nullptr);
    ~ImpFile() override;

    void setImpData(ImpData *data);
    void setImpMap(ImpMap *map);
    void setPlateList(const QStringList &plates);

    QString getDataFile() const;
    QString getDelimiter() const;
    QString getDateFormat() const;
    QString getPlate() const;
    bool isHeaderRow() const;
    bool isPreview() const;
    void loadRest();
    void clearPreview();
    void clearSettings();
    void applyMapFile();

    // The plate number of a plate choice: the text before the first "-".
    static int plateNumberOf(const QString &choice);

public slots:
    int exec() override;
    void slotOK();
    void slotCancel();
    void slotChooseFile();
    void slotChooseMapFile();
    void slotClearMapFile();
    void slotFileChanged();
    void slotEnableDate();
    void slotPreview();
    void slotPreviewData();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int currentPlate() const { return plateNumberOf(getPlate()); }

    int previewCount = 0;
    QFile dataFile;
    QTextStream dataStream;
    QPointer<ImpData> impData;
    QPointer<ImpMap> impMap;
    QMenu *mapMenu = nullptr;
    QAction *chooseMapAction = nullptr;
    QAction *clearMapAction = nullptr;
    bool previewShown = false;
};
