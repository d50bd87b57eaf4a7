#pragma once

// The interactive edit-check handler: one per process, a child of the main
// window. It keeps the compile results of the study's checks and answers
// the built-ins for the page the user works on. Windows are reached only
// through EcWindows, which the GUI fills in; without it nothing is shown.

#include "editcheck/EcHandler.h"

class EcWindows
{
public:
    virtual ~EcWindows() = default;
    // The result window of a reload (title, HTML text), shown modally.
    virtual void showReloadResult(const QString &title, const QString &html) = 0;
    // A critical message (title, HTML text), shown modally.
    virtual void showCompileError(const QString &title, const QString &html) = 0;
};

class EdcEC : public EcHandler
{
    Q_OBJECT
public:
    explicit EdcEC(QObject *parent = nullptr);

    // A new study: compile results and page state cleared.
    void init();
    void reset();

    void appendErrorString(const QString &text) override;
    // The heading for the counts, followed by the messages.
    QString getErrorString() const;

    bool isBatchWindow() const { return false; }
    int batch_handler() override { return isBatchWindow() ? 1 : 0; }

    void setWindows(EcWindows *w) { windows = w; }

public slots:
    void slotCompile(bool reload);

protected:
    EcWindows *windows = nullptr;
    bool pageChecksOn = false;
};
