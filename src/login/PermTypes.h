#pragma once

// Status of a user, role, permission row or role assignment. The field lists
// carry any unsigned value; the field tests admit 0 to 2.
enum EDC_Status : unsigned int {
    EDC_STATUS_ACTIVE = 0,
    EDC_STATUS_INACTIVE = 1,
    EDC_STATUS_NEW = 2,
};

// A user account's language; 0 is the only one the account's field test
// admits.
enum EDC_Language : unsigned int {
    EDC_LANGUAGE_DEFAULT = 0,
};

// A user account's receipt setting, 0 to 2.
enum EDC_Receipt : unsigned int {
    EDC_RECEIPT_DEFAULT = 2,
};

// How much of the internal queries a permission row shows.
enum EDC_View_InternalQC : unsigned int {
    EDC_VIEW_IQC_NONE = 0,
    EDC_VIEW_IQC_RESOLVED = 1,
    EDC_VIEW_IQC_ALL = 2,
};

// A program feature that a role's tool list may open.
enum EDC_Tool : unsigned int {
    EDC_TOOL_SETUP = 2, // opening a study for its setup alone
    EDC_TOOL_BATCH_EC = 9, // the batch edit-check runner
    EDC_TOOL_BOOKMARK_PDF = 17, // the bookmarked-PDF writer
};
