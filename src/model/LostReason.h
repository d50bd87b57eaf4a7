#pragma once

#include <QString>

// The lost-page reasons by reason code 0 to 10, untranslated; they are
// translated in the context "QCoreApplication".
extern const char *const LOST_Reason_LABEL[11];

// The translated label of a reason code; "Unknown" for a code outside 0 to 10.
QString lostReasonLabel(int code);
