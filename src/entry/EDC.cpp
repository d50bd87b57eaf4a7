/*
 * Defines the shared data-entry state with its starting values, and the few operations on it that
 * touch no widget. changeField arms or disarms the checks ahead of a move, while resetField drops
 * the field and arms them again.
 */
#include "entry/EDC.h"

#include "model/Record.h"

Study *EDC::curr_study = nullptr;
QPointer<Record> EDC::curr_record;
DataWidget *EDC::curr_data_w = nullptr;
FieldWidget *EDC::curr_field_w = nullptr;
int EDC::curr_fld = 0;
unsigned long long EDC::curr_pid = 0;
unsigned int EDC::curr_vst = 0;
unsigned int EDC::curr_plt = 0;
FieldWidget *EDC::highlight_w = nullptr;
EdcEC *EDC::edcEc = nullptr;
ReasonForm *EDC::rsnForm = nullptr;
DdeForm *EDC::ddeForm = nullptr;
PreferenceForm *EDC::prefWin = nullptr;
bool EDC::do_ec = true;
bool EDC::do_enter_ec = true;
bool EDC::is_block_ec = false;
bool EDC::ec_force_focus = false;
int EDC::ec_direction = 0;
bool EDC::ec_move_field = false;
int EDC::ec_moveto_field = 0;
int EDC::stay_fld = -1;
int EDC::sign_lvl = 1;
EDC_Work EDC::work_mod = EDC_WORK_VIEW;
EDC_FieldMode EDC::vxscreen_mode = EDC_FIELD_NORMAL;
EDC_Sign EDC::edc_sig_mode = EDC_SIGN_NONE;
bool EDC::batch_edit_mode = false;
bool EDC::auto_advance = false;
bool EDC::do_saving = false;
QString EDC::last_miss_val;
bool EDC::auto_rsn_off = false;
QString EDC::ec_help_mesg;

void EDC::changeField(qint64 id, unsigned visit, unsigned plate, int field)
{
    // Both switches start on, then get turned off by case. On the same page, going from field 3 to
    // 5 keeps both on, and going from 3 to 3 turns both off.
    do_ec = true;
    do_enter_ec = true;
    // A move to another page runs no exit check for the page being left.
    if (quint64(id) != curr_pid || visit != curr_vst || plate != curr_plt)
        do_ec = false;
    if (field == curr_fld) {
        do_ec = false;
        do_enter_ec = false;
    }
}

void EDC::resetField()
{
    // The current record and page numbers stay, so changeField can still compare against them.
    curr_fld = 0;
    curr_field_w = nullptr;
    highlight_w = nullptr;
    do_ec = true;
    do_enter_ec = true;
    is_block_ec = false;
    ec_direction = 0;
    ec_force_focus = false;
}

Record *EDC::currentRecord()
{
    // Null once the record has been destroyed, so callers must test the result.
    return curr_record;
}
