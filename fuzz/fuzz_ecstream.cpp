// Random compiled edit-check streams through the token reader and the
// compiler: no crash, no sanitizer report, no hang.

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTree.h"

#include <cstddef>
#include <cstdint>

namespace {

void quiet(bool, const char *) { }
int quietMessage(int, const char *)
{
    return 0;
}

void addField(const char *name, int plate, int position, int type)
{
    symbol_s *s = vxlookup(name, SYM_FIELD, 1);
    defn_s *d = add_defn(s, DEFN_FIELD, 0);
    d->plate = plate;
    d->field = position;
    d->type = type;
    d->store_type = type;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ec_hooks = EcHooks();
    ec_hooks.compileMessage = quiet;
    ec_hooks.message = quietMessage;
    syminit();
    addField("AGE", 1, 7, T_INT);
    addField("qcstatus", 511, 0, T_INT);
    addField("rsntext", 510, 8, T_STRING);
    vxlookup("AE", SYM_MODULE, 1);
    error_cnt = 0;
    warning_cnt = 0;
    compile_obj(reinterpret_cast<const char *>(data), int(size > 0x7fffffff ? 0x7fffffff : size));
    free_code();
    return 0;
}
