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
