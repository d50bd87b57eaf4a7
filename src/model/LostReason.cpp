#include "model/LostReason.h"

#include <QCoreApplication>

const char *const LOST_Reason_LABEL[11]
    = { QT_TRANSLATE_NOOP("QCoreApplication", "Unknown"), QT_TRANSLATE_NOOP("QCoreApplication", "Patient missed visit"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Exam or test not performed"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Data not available"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Patient refused to continue"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Patient moved away"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Patient lost"), QT_TRANSLATE_NOOP("QCoreApplication", "Patient died"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Teminated - study illness"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Teminated - other illness"),
          QT_TRANSLATE_NOOP("QCoreApplication", "Other reason") };

QString lostReasonLabel(int code)
{
    return QCoreApplication::translate("QCoreApplication", LOST_Reason_LABEL[code >= 0 && code <= 10 ? code : 0]);
}
