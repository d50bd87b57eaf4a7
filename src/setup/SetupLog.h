#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the setup readers and writers.
Q_DECLARE_LOGGING_CATEGORY(lcSetup)
