#pragma once

// What the edit-check language needs of the application, handed in by the
// runtime: the compile message sink, the bridge entry points the core
// calls, study data access for field references and the built-ins that
// touch the record, queries or the application. Every hook may stay null:
// the language then falls back to standard error, no missing-value codes
// and a run error for study operations.

struct node_s;

struct EcHooks
{
    // Compile messages after counting; isError false for warnings. Null:
    // the text and a newline go to standard error.
    void (*compileMessage)(bool isError, const char *text) = nullptr;

    // ec_message_handler: 113 interpreter errors, 140 trace lines, and the
    // message built-ins.
    int (*message)(int type, const char *text) = nullptr;

    // ec_missing_handler: null when the text is no missing-value code,
    // otherwise the code and its label.
    const char *const *(*missing)(const char *text) = nullptr;

    // ec_vxautoreason_handler, called with 1 before every edit check.
    void (*autoreason)(int flag) = nullptr;

    // Record and query caches of the study data access, reset at every call.
    void (*resetCaches)() = nullptr;

    // Study data access: executes a node of a study kind (field references
    // N_VAR of a field, N_FIELD, N_RELFIELD, N_ATTFQ, N_MODULE, and every
    // built-in that uses the record, queries or the application); returns a
    // run code. The interpreter's stack functions (EcInterp.h) serve it.
    int (*execStudyNode)(node_s *node) = nullptr;
    // Replaces the field address on top of the stack by the field's value.
    int (*readField)(node_s *node) = nullptr;
    // Pops the field address on top and stores the value below it.
    int (*storeField)(node_s *node) = nullptr;

    // Closes the file handles of the file built-ins (after the globals are set up).
    void (*closeFiles)() = nullptr;
};

extern EcHooks ec_hooks;
