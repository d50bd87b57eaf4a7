#pragma once

#include <QString>

class Record;
class Study;

// The page a query dialog or the approve page works on, as its heading
// shows it: the site, the patient, the visit's label and the page's label.
// The labels may carry record values, so they come HTML-escaped.
struct QcPageKeys
{
    unsigned int site = 0;
    long long patient = 0;
    QString visitLabel;
    QString pageLabel;
};

// The visit's label, else its number, a blank and "(none)" (`noneText`, the
// caller's translation).
QcPageKeys qcPageKeys(const Study *study, const Record *record, const QString &noneText);
