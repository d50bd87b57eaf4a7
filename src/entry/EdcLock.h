#pragma once

// The database mode of the data view: how much it locks while the user
// works (0 view only, 1 the patient, 2 the assessment, 3 the page, 4 offline).
enum EDC_Lock {
    EDC_LOCK_VIEW = 0,
    EDC_LOCK_PATIENT = 1,
    EDC_LOCK_ASSESSMENT = 2,
    EDC_LOCK_PAGE = 3,
    EDC_LOCK_OFFLINE = 4,
};
