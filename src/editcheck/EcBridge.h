#pragma once

// The flat entry points through which the interpreter's built-ins reach the
// application. Each asks EDC::isBatchEditMode() and forwards its arguments
// to the method of the same name on the batch handler (batch mode) or the
// interactive handler, returning its result unchanged. Text arguments the
// handler takes as QString are converted from UTF-8; everything else is
// passed as it is. Before the first compile there is no handler: every
// entry point then answers its empty result.

#include "editcheck/EcHandler.h"

#include <QByteArray>

class EcHandler;

// The handler the entry points call now (null before the first compile).
EcHandler *ec_current_handler();

int ec_dovorozu_handler();
QByteArray ec_vxrun_handler();
int ec_tool_handler(const char *name);
QByteArray ec_getreason_handler(quint64 pid, unsigned visit, unsigned plate, int field);
int ec_anyreason_handler(quint64 pid, unsigned visit, unsigned plate, unsigned field);
int ec_anympqc_handler(quint64 pid, unsigned visit, unsigned plate);
int ec_delmpqc_handler(quint64 pid, unsigned visit, unsigned plate);
int ec_mpqc_handler(quint64 pid, unsigned visit, unsigned plate, const char *query, int a, int b, const char *note);
int ec_editqc_handler(int field, const qcedit_data *data);
int ec_legal_handler(unsigned plate, int field, const char *value);
int ec_direction_handler();
int ec_batch_handler();
QByteArray ec_qcinfo2_handler(quint64 pid, unsigned visit, unsigned plate, int field, int position);
QByteArray ec_qcinfo_handler(quint64 pid, unsigned visit, unsigned plate, int field, int problem);
QByteArray ec_anyqc2_handler(int field);
int ec_anyqc_handler(int field, int problem);
int ec_addqc_handler(int field, int problem, const char *query, int a, int b, const char *note, int c);
int ec_moveto_handler(int field);
int ec_illegal_handler(int field, int n);
QByteArray ec_lookup_handler(const char *table, const char *value, const char *c, int n);
// Null when the value is no missing-value code; else the code and its label
// (valid until the next call).
const char *const *ec_missing_handler(const char *value);
int ec_perms_handler(quint64 pid, unsigned visit, unsigned plate);
int ec_getQCrecord_handler(
    quint64 pid, unsigned visit, unsigned plate, unsigned field, QByteArray &record, bool flag, int problem);
int ec_getrecord_handler(quint64 pid, unsigned visit, unsigned plate, QByteArray &record);
int ec_ask_handler(const char *question, int n, const char *a, const char *b);
QByteArray ec_addreason_handler(int field, const char *text, int n);
int ec_message_handler(int kind, const char *text);
int ec_vxpassword_handler(const char *message, int tries);
int ec_vxcenter_handler(quint64 pid);
QByteArray ec_prefinfo_handler(const char *name);
QByteArray ec_capture_handler(const char *a, const char *b, const char *c);
QByteArray ec_task_handler(int selector, quint64 pid, unsigned visit, unsigned plate);
QByteArray ec_view_handler();
QByteArray ec_mode_handler();
QByteArray ec_whoami_handler();
QByteArray ec_vxexecute_handler(const char *program, const char *parameters);
int ec_vxtrigger_handler(quint64 pid, unsigned visit, unsigned plate, int a, int b, const char *text, int c);
int ec_vxpref_handler(const char *name, const char *value, VXPref_Type duration);
void ec_vxneed_handler(VXNeed_Type need, const char *visits, const char *plates);
void ec_vxautoreason_handler(int n);
QByteArray ec_vxaccessinfo_handler(int field);
void ec_vxaccess_handler(int field, VXAccess_Type access);
int ec_vxstay_handler(int field);
int ec_field_changed_handler(int field);
QByteArray ec_getseq_handler(quint64 pid, unsigned plate);
QByteArray ec_vxrole_handler(quint64 pid, unsigned visit, unsigned plate);
void ec_logout_handler(const char *message);
void ec_closestudy_handler(const char *message);
int ec_metastatus_handler(
    const char *a, const char *b, const char *c, const char *d, const char *e, const char *f, const char *g);
int ec_mail_handler(const char *a, const char *b, const char *c, const char *d);
