/*
 * Defines the logging category the setup code writes its diagnostics to.
 */
#include "setup/SetupLog.h"

Q_LOGGING_CATEGORY(lcSetup, "ostrella.setup")
