#pragma once

// The problem codes sit in qc/codes, below the study that holds them; this
// name stays for the query windows and tests that include it here.
#include "qc/codes/QcProbMap.h"
