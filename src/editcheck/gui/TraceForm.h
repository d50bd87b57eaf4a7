#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The edit-check trace dialog: the trace level (0 off, 1 to 5) and where
// the lines go, a file (overwritten or appended) or, with no file, the
// edit-check message log.
class TraceForm : public QDialog
{
    Q_OBJECT
public:
    explicit TraceForm(QWidget *parent = nullptr);

    int getTraceLevel() const;
    QString getTraceOutput(bool &overwrite) const;
    int exec() override;

    QComboBox *levelBox = nullptr;
    QLineEdit *fileEdit = nullptr;
    QCheckBox *overwriteBox = nullptr;
};
