// Random compiled edit-check streams through the token reader and the
// compiler: no crash, no sanitizer report, no hang. The stream's line items
// alone, read again, leave the reader at the line the stream gives: a line
// set to the largest number stays there at each new line, in the plain
// build too, where an overflowed count would pass unseen.

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcLexer.h"
#include "editcheck/EcTree.h"
#include "editcheck/StreamCodes.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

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

// The length of the item's payload at p (the code before it read), as the
// stream's table gives it; an item cut by the stream's end ends there.
size_t payloadOf(unsigned char code, const uint8_t *p, const uint8_t *end)
{
    size_t n = 0;
    switch (code) {
    case ecstream::SetLine:
    case ecstream::IntLit32:
        n = 4;
        break;
    case ecstream::IntLit64:
        n = 8;
        break;
    case ecstream::OneChar:
    case ecstream::CharConst:
        n = 1;
        break;
    case ecstream::FileName:
    case ecstream::StringLit:
    case ecstream::FloatLit:
    case ecstream::Ident: {
        const uint8_t *q = p;
        while (q < end && *q)
            ++q;
        n = size_t(q - p) + (q < end ? 1 : 0);
        break;
    }
    default:
        break;
    }
    return n < size_t(end - p) ? n : size_t(end - p);
}

// The stream's line items alone, in their order, and the line they leave
// the reader at.
std::string lineItems(const uint8_t *data, size_t size, long long &line)
{
    std::string out;
    line = 0;
    const uint8_t *p = data;
    const uint8_t *end = data + size;
    while (p < end) {
        const unsigned char code = *p++;
        const size_t n = payloadOf(code, p, end);
        if (code == ecstream::NewLine) {
            if (line < std::numeric_limits<int>::max())
                ++line;
        } else if (code == ecstream::SetLine) {
            uint32_t v = 0;
            for (size_t i = 0; i < n; ++i)
                v = (v << 8) | p[i];
            line = int(v);
        } else if (code == ecstream::FileName) {
            line = 1;
        }
        if (code == ecstream::NewLine || code == ecstream::SetLine || code == ecstream::FileName)
            out.append(reinterpret_cast<const char *>(p - 1), n + 1);
        p += n;
    }
    return out;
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

    // Before the code is freed, which lets go of the file names the items
    // name.
    long long expected = 0;
    const std::string lines = lineItems(data, size, expected);
    set_object_file(lines.data(), int(lines.size() > 0x7fffffff ? 0x7fffffff : lines.size()));
    line_number = 0;
    ostfuzz::check(grammarlex() == 0);
    ostfuzz::check(line_number == expected);
    set_object_file(nullptr, 0);
    free_code();
    return 0;
}
