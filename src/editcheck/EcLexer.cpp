#include "editcheck/EcLexer.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcTree.h"
#include "editcheck/StreamCodes.h"
#include "grammar.tab.h"
#include "util/CNumbers.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {
const char kNoFile[] = "<>";
}

int line_number = 0;
const char *file_name = kNoFile;

namespace {

const unsigned char *base = nullptr;
const unsigned char *next = nullptr;
int size = 0;
// The file names the stream has named; tree nodes point at them. Held by a
// vector that is never destroyed, so the current name stays valid (and is
// still reachable) while the program exits.
std::vector<char *> &file_names = *new std::vector<char *>;

struct CodeTable
{
    short token[256];
    const char *spelling[512];
    CodeTable()
    {
        for (short &t : token)
            t = -1;
        for (const char *&s : spelling)
            s = nullptr;
        for (const ecstream::CodeEntry &e : ecstream::kCodes) {
            token[e.code] = e.token;
            if (e.token >= 256 && e.token < 512)
                spelling[e.token] = e.spelling;
        }
    }
};

const CodeTable &codeTable()
{
    static const CodeTable table;
    return table;
}

const unsigned char *end()
{
    return base + size;
}

// The NUL-ended text at `next`; an item cut by the stream's end ends there.
char *takeText()
{
    const unsigned char *start = next;
    while (next < end() && *next)
        ++next;
    size_t n = size_t(next - start);
    if (next < end())
        ++next; // past the NUL
    char *s = static_cast<char *>(std::malloc(n + 1));
    if (!s)
        outmem();
    std::memcpy(s, start, n);
    s[n] = 0;
    return s;
}

uint64_t takeNumber(int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes && next < end(); ++i)
        v = (v << 8) | *next++;
    return v;
}

} // namespace

void set_object_file(const char *data, int length)
{
    base = reinterpret_cast<const unsigned char *>(data);
    next = base;
    size = data && length > 0 ? length : 0;
}

void push_include(const char *) { }

const char *token_spelling(int token)
{
    if (token < 256 || token >= 512)
        return nullptr;
    return codeTable().spelling[token];
}

void lexer_release_names()
{
    // The current name may still be the one new nodes get.
    for (char *n : file_names)
        if (n != file_name)
            std::free(n);
    file_names.clear();
    if (file_name && file_name != kNoFile)
        file_names.push_back(const_cast<char *>(file_name)); // freed once it is no longer current
}

int grammarlex()
{
    const CodeTable &tab = codeTable();
    for (;;) {
        if (!base || next >= end())
            return 0;
        unsigned code = *next++;
        switch (code) {
        case ecstream::NewLine:
            // A line set to the largest number stays there: the stream
            // comes from the server, and no count of its may overflow.
            if (line_number < std::numeric_limits<int>::max())
                ++line_number;
            continue;
        case ecstream::SetLine:
            line_number = int(uint32_t(takeNumber(4)));
            continue;
        case ecstream::FileName: {
            line_number = 1;
            char *name = takeText();
            file_names.push_back(name);
            file_name = name;
            continue;
        }
        case ecstream::StringLit:
            grammarlval.str = takeText();
            return STRLIT;
        case ecstream::FloatLit: {
            char *t = takeText();
            grammarlval.f = c_strtod(t, nullptr);
            std::free(t);
            return FLOATLIT;
        }
        case ecstream::Ident: {
            char *t = takeText();
            grammarlval.sym = vxlookup(t, SYM_PROGRAM, 1);
            std::free(t);
            return IDENT;
        }
        case ecstream::IntLit32: {
            const unsigned char *start = next;
            uint64_t v = takeNumber(4);
            int got = int(next - start);
            // A number cut short is built from the bytes that are there.
            if (got == 4)
                grammarlval.i = int32_t(uint32_t(v));
            else
                grammarlval.i = int64_t(v);
            return INTLIT;
        }
        case ecstream::IntLit64:
            grammarlval.i = int64_t(takeNumber(8));
            return INTLIT;
        case ecstream::CharConst:
            grammarlval.i = int64_t(takeNumber(1));
            return INTLIT;
        case ecstream::OneChar:
            return int(takeNumber(1));
        default:
            if (code >= 5 && code <= ecstream::LastCode && tab.token[code] >= 0)
                return tab.token[code];
            error("Bad token: %d", int(code));
            continue;
        }
    }
}
