#pragma once

#include <QDialog>

// The user's preferences dialog. Until it is built it holds only what data
// entry asks of it: dropping the preferences edit checks set for the record.
class PreferenceForm : public QDialog
{
    Q_OBJECT
public:
    explicit PreferenceForm(QWidget *parent = nullptr);

    // Puts the user's own values back where a check set one for the record.
    void clearEcPref();
};
