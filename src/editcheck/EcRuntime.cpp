/*
 * Compiles an edit-check program and gives the outcome to the interactive and the batch handler
 * alike. The first compile makes the handlers and resets the interpreter; later ones keep both and
 * free the old code. The hooks go in before the compiler runs, so that its messages reach the
 * handlers as they arise. Afterwards the counts are copied to both sides, and a single compile
 * error leaves the checks disabled on both.
 */
#include "editcheck/EcRuntime.h"

#include "editcheck/EcBridge.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcStudyData.h"
#include "editcheck/EcTree.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "model/Record.h"

#include <QString>

EdcEC *edcec_handler = nullptr;
BatchEC *batch_handler = nullptr;

namespace {

// Compile messages, after error()/warning() counted them: HTML on the
// interactive side, plain lines on the batch side.
void routeCompileMessage(bool isError, const char *text)
{
    const QString message = QString::fromUtf8(text);
    if (edcec_handler)
        edcec_handler->appendErrorString(
            QString::fromLatin1(isError ? "<b>Error:</b> " : "<b>Warning:</b> ") + message.toHtmlEscaped());
    if (EcHandler *batch = batch_global_handler())
        batch->appendErrorString(QString::fromLatin1(isError ? "Error: " : "Warning: ") + message);
}

} // namespace

int compile_edcec(QByteArray &program, QObject *parent)
{
    int trace = 0;
    // A recompile runs with tracing off and gets its level back at the end. On the first compile
    // trace stays 0, so that is the level left behind.
    if (edcec_handler && batch_handler) {
        trace = exec_data.trace;
        exec_data.trace = 0;
        free_code();
    } else {
        make_batch_global_handler(parent);
        if (!edcec_handler)
            edcec_handler = new EdcEC(parent);
        EDC::setEcHandler(edcec_handler);
        reset_exec_data();
    }
    ec_install_study_hooks();
    ec_hooks.compileMessage = routeCompileMessage;
    error_cnt = 0;
    warning_cnt = 0;
    EcHandler *batch = batch_global_handler();
    // Old text must go before compile_obj, because routeCompileMessage appends to whatever the
    // handlers hold.
    for (EcHandler *h : { static_cast<EcHandler *>(edcec_handler), batch }) {
        h->setErrorString(QString());
        h->setErrorCount(0, 0);
    }
    // With an empty program the function returns 0 while both handlers are disabled, so 0 alone
    // does not tell a caller that checks will run.
    if (program.isEmpty()) {
        const QString none = QStringLiteral("Study without edit check defined.");
        edcec_handler->setErrorString(none);
        batch->setErrorString(none);
        batch->setErrorCount(1, 0);
        edcec_handler->setEcEnabled(false);
        batch->setEcEnabled(false);
    } else {
        compile_obj(program.constData(), int(program.size()));
        edcec_handler->setErrorCount(error_cnt, warning_cnt);
        batch->setErrorCount(error_cnt, warning_cnt);
        edcec_handler->setEcEnabled(error_cnt == 0);
        batch->setEcEnabled(error_cnt == 0);
    }
    exec_data.trace = trace;
    return error_cnt;
}

LocalLine EcHandler::workLine()
{
    return LocalLine::ofCheck(exec_data.data ? exec_data.data : "");
}

int init_ec_global_handler()
{
    if (edcec_handler)
        edcec_handler->init();
    // The batch side's step clears the batch handler, the counts and the program.
    return init_batch_global_handler();
}

int show_compile_mesg(bool reload)
{
    if (edcec_handler && (edcec_handler->getErrorCount() > 0 || edcec_handler->getWarningCount() > 0))
        edcec_handler->slotCompile(reload);
    return 0;
}
