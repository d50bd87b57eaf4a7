#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Asks how the edit checks are traced: the level (0 off to 5), and the
// file the lines go to (empty: the message log window) with whether an
// existing file is overwritten.
class TraceForm : public QDialog
{
    Q_OBJECT
public:
    explicit TraceForm(QWidget *parent = nullptr);

    int getTraceLevel() const;
    QString getTraceOutput(bool &overwrite) const;
    void setTrace(int level, const QString &file, bool overwrite);

public slots:
    int exec() override;

private:
    QSpinBox *levelBox;
    QLineEdit *fileEdit;
    QCheckBox *overwriteBox;
};
