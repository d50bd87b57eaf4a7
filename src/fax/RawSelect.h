#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class Study;

// The raw data entry selection: the key triples of pages to enter without a
// fax image. Until the dialog is built it keeps its settings and the lines
// its caller put into it, and runs through the dialog seam ("RawSelect").
class RawSelect : public QDialog
{
    Q_OBJECT
public:
    explicit RawSelect(QWidget *parent = nullptr)
        : QDialog(parent)
    { }

    void setStudy(Study *s) { study = s; }
    QString getSettings() const { return settings; }
    void setSettings(const QString &text) { settings = text; }
    bool isEcEnabled() const { return ecEnabled; }
    int signOffLevel() const { return level; }
    int exec() override;

    // The chosen key triples as new-page lines ("raw data" as fax name);
    // the caller clears them after use.
    QStringList rawLines;
    QString settings = QStringLiteral("r|");
    bool ecEnabled = true;
    int level = 1;

private:
    QPointer<Study> study;
};
