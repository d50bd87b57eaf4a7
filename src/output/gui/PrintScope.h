#pragma once

class QAbstractButton;

// The pages a print or PDF dialog's scope buttons choose: 2 the open
// assessments, 1 the assessment, 3 all, 4 the task set, else 0 the current
// page.
int printScope(const QAbstractButton *openVisit, const QAbstractButton *visit, const QAbstractButton *all,
    const QAbstractButton *task);
