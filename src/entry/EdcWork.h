#pragma once

// The data-entry work mode of the open page or task set. Record-level
// permission answers save a record at its own level in Edit mode and at the
// caller's save level in every other mode.
enum EDC_Work {
    EDC_WORK_VIEW = 0,
    EDC_WORK_EDIT = 1,
    EDC_WORK_MODIFY = 2,
    EDC_WORK_VALIDATE = 3,
    EDC_WORK_DDE = 4,
};
