#pragma once

#include "ui_DrfSelect.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class ServerDrf;
class Study;
class VXcomboBox;

// "Ostrella - Select by Data Retrieval File": a retrieval file from the
// user's computer or from the study server becomes the task set (select
// mode 2), worked under the chosen mode, level and edit-check switch.
class DrfSelect : public QDialog, public Ui::DrfSelect
{
    Q_OBJECT
public:
    explicit DrfSelect(QWidget *parent = nullptr);

    void setStudy(Study *study, const QString &folder);
    void setEdcTask(EdcTask *task);
    void setDrfPath(const QString &folder) { lastPath = folder; }
    QString getLastDrfPath() const { return lastPath; }
    // Reads the file named in selectFile: its description and validity.
    void getFileDesc();
    void clear();

    // What a retrieval file shows: up to five comment lines (the first one's
    // "|" as line breaks) and whether its first other line holds two "|".
    static bool readDrfDescription(const QString &path, QString &description, bool &valid);

    VXcomboBox *getModeBox() const { return modeBox; }
    ServerDrf *getServerDrf() const { return serverDrf; }
    QString getSelectedFile() const { return selectedFile; }

public slots:
    int exec() override;
    void slotOkBtn();
    void slotClearBtn();
    void slotCancelBtn();
    void slotSetLevelEnabled(const QString &mode);
    void slotChooseFile();
    void slotEnterFile();
    void slotSelectMode();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSource();
    void showError(const QString &text);
    void setWidgetOrder();

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    VXcomboBox *modeBox;
    ServerDrf *serverDrf;
    QString lastPath;
    QString selectedFile;
    bool refreshServerList = true;
};
