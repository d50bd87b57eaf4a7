#pragma once

// Kinds and outcomes shared by field entry: the editor kind of a field, the
// outcome of coercing a value and the state colour of a value. The values are
// those the records, the listings and the edit-check bridge pass around.

// The editor kind of a field (not the study's field type): types 1, 2, 3 and
// 9 use the line editor.
enum EDC_FieldType {
    EDC_TYPE_UNKNOWN = 0,
    EDC_TYPE_NUMBER = 1,
    EDC_TYPE_STRING = 2,
    EDC_TYPE_DATE = 3,
    EDC_TYPE_VAS = 4,
    EDC_TYPE_CHOICE = 5, // a group of check boxes, at most one checked
    EDC_TYPE_CHECK = 6,
    EDC_TYPE_TEXT = 7, // multi-line
    EDC_TYPE_COMBO = 8,
    EDC_TYPE_TIME = 9
};

// The outcome of coercing, formatting or converting a value; 4 and above
// refuse the value.
enum EDC_DataCode {
    EDC_DATA_OK = 0,
    EDC_DATA_DECIMALS_DROPPED = 1,
    EDC_DATA_TRUNCATED = 2,
    EDC_DATA_MODIFIED = 3,
    EDC_DATA_TOO_LARGE = 4,
    EDC_DATA_NOT_NUMBER = 5,
    EDC_DATA_BAD_CODE = 6,
    EDC_DATA_BAD_FORMAT = 7,
    EDC_DATA_MISSING_NOT_ALLOWED = 8
};

// The state colour of a field's value.
enum ColorCode {
    EDC_COLOR_NORMAL = 0, // legal value
    EDC_COLOR_BLANK = 1, // optional field blank
    EDC_COLOR_PENDING = 2, // pending query or reason
    EDC_COLOR_ILLEGAL = 3, // illegal value, required field blank, missing code in an essential field
    EDC_COLOR_UNRESOLVED = 4, // outstanding query, rejected reason
    EDC_COLOR_RESOLVED = 5 // resolved query, approved reason, missing-value code
};

// A field's access mode; only EDC_FIELD_NORMAL lets the user edit.
enum EDC_FieldMode {
    EDC_FIELD_VIEWONLY = 0,
    EDC_FIELD_NORMAL = 1,
    EDC_FIELD_HIDDEN = 2,
    EDC_FIELD_MASKED = 3,
    EDC_FIELD_IMMUTABLE = 4
};

// A field widget's edit mode, set for the whole page from the user's rights.
enum EDC_FieldEditMode {
    EDC_EDIT_NONE = 0, // view mode
    EDC_EDIT_EC = 1, // only edit checks may change the record
    EDC_EDIT_USER = 2
};

// The outcome of the last signature-password question.
enum EDC_Sign {
    EDC_SIGN_NONE = 0,
    EDC_SIGN_SIGNED = 1, // accepted with Sign: the save fills the e-signature fields
    EDC_SIGN_VERIFIED = 2 // accepted with OK, no signature
};

// A field's double-data-entry state.
enum DDE_Code {
    DDE_UNPROCESSED = 0,
    DDE_NO_CHANGE = 1,
    DDE_OLD_VALUE = 2,
    DDE_NEW_VALUE = 3,
    DDE_SKIPPED_BY_EC = 4,
    DDE_SKIPPED_BY_PATTERN = 5,
    DDE_EXCLUDED = 6
};

// The kind of call list run for a field.
// Held as an int, so a kind read from elsewhere that is none of these is
// still a value the code may look at (and name as nothing).
enum EC_ProcType : int { EC_PROC_PAGE_ENTRY = 0, EC_PROC_FIELD_ENTRY = 1, EC_PROC_FIELD_EXIT = 2, EC_PROC_PAGE_EXIT = 3 };
