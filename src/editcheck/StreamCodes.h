#pragma once

// The compiled edit-check stream as the server sends it: one code byte per
// item, then its payload. This table is shared, header only, by the client's
// token reader and by the stand-in server's encoder, so that both sides agree
// on every code without the server linking client code.

namespace ecstream {

enum Code : unsigned char {
    NewLine = 1, // no payload: the line number goes up by one
    SetLine = 2, // 4 bytes, unsigned big-endian: the line number
    FileName = 3, // NUL-ended text: a new source file, line 1
    StringLit = 4, // NUL-ended text
    IntLit32 = 76, // 4 bytes, signed big-endian
    FloatLit = 77, // NUL-ended decimal text
    Ident = 78, // NUL-ended text
    OneChar = 79, // 1 byte: the token is the byte itself
    CharConst = 97, // 1 byte, unsigned
    IntLit64 = 154, // 8 bytes, signed big-endian
    LastCode = 163
};

// Parser token numbers of the literal tokens.
enum LiteralToken { TokIdent = 264, TokString = 265, TokInt = 266, TokFloat = 267 };

struct CodeEntry
{
    unsigned char code;
    short token; // the parser's token number
    const char *spelling; // printed in compile messages; nullptr: no spelling
    const char *source; // how edit-check source text writes it
};

// Every code without payload. Tokens below 256 are one-character tokens.
inline constexpr CodeEntry kCodes[] = {
    { 5, 258, "<=", "<=" },
    { 6, 259, ">=", ">=" },
    { 7, 260, "!=", "!=" },
    { 8, 261, "==", "==" },
    { 9, 262, "&&", "&&" },
    { 10, 263, "||", "||" },
    { 11, 268, "while", "while" },
    { 12, 269, "continue", "continue" },
    { 13, 270, "break", "break" },
    { 14, 273, "return", "return" },
    { 15, 271, "if", "if" },
    { 16, 272, "else", "else" },
    { 17, 281, "exit", "exit" },
    { 18, 282, "format", "format" },
    { 19, 283, "group", "group" },
    { 20, 274, "vxmessage", "vxmessage" },
    { 21, 276, "vxwarning", "vxwarning" },
    { 22, 277, "vxerror", "vxerror" },
    { 23, 279, "vxillegal", "vxillegal" },
    { 24, 280, "vxlegal", "vxlegal" },
    { 25, 305, "vxmissingrecord", "vxmissingrecord" },
    { 26, 304, "vxmissing", "vxmissing" },
    { 27, 306, "vxblank", "vxblank" },
    { 28, 307, "vxmissval", "vxmissval" },
    { 29, 308, "vxmisscode", "vxmisscode" },
    { 30, 309, "vxlookup", "vxlookup" },
    { 31, 310, "vxaddqc", "vxaddqc" },
    { 32, 311, "vxaddmpqc", "vxaddmpqc" },
    { 33, 321, "vxanympqc", "vxanympqc" },
    { 34, 320, "vxdelmpqc", "vxdelmpqc" },
    { 35, 312, "vxanyqc", "vxanyqc" },
    { 36, 314, "vxresqc", "vxresqc" },
    { 37, 315, "vxunresqc", "vxunresqc" },
    { 38, 316, "vxgetlevel", "vxgetlevel" },
    { 39, 317, "vxmoveto", "vxmoveto" },
    { 40, 359, "vxanyreason", "vxanyreason" },
    { 41, 284, "dovorozu", "dovorozu" },
    { 42, 285, "vxrun", "vxrun" },
    { 43, 286, "vxlength", "vxlength" },
    { 44, 287, "vxsubstr", "vxsubstr" },
    { 45, 288, "vxwhoami", "vxwhoami" },
    { 46, 289, "vxtoday", "vxtoday" },
    { 47, 290, "dedavor", "dedavor" },
    { 48, 291, "vxmatch", "vxmatch" },
    // variable-information selectors (no spelling in messages)
    { 49, 334, nullptr, "VXVAR_9" },
    { 50, 335, nullptr, "VXVAR_0" },
    { 51, 336, nullptr, "VXVAR_1" },
    { 52, 337, nullptr, "VXVAR_2" },
    { 53, 338, nullptr, "VXVAR_ENTER_VALUE" },
    { 54, 339, nullptr, "VXVAR_7" },
    { 55, 340, nullptr, "VXVAR_4" },
    { 56, 341, nullptr, "VXVAR_5" },
    { 57, 342, nullptr, "VXVAR_6" },
    { 58, 343, nullptr, "VXVAR_8" },
    { 59, 344, nullptr, "VXVAR_10" },
    { 60, 346, nullptr, "VXVAR_11" },
    // plate-information selectors 0, 1, 2
    { 61, 351, nullptr, "VXPLATE_TITLE" },
    { 62, 352, nullptr, "VXPLATE_COUNT" },
    { 63, 353, nullptr, "VXPLATE_KEYFIELDS" },
    { 64, 319, "sqrt", "sqrt" },
    { 65, 318, "int", "int" },
    { 66, 323, "number", "number" },
    { 67, 324, "choice", "choice" },
    { 68, 325, "check", "check" },
    { 69, 326, "date", "date" },
    { 70, 328, "vas", "vas" },
    { 71, 329, "string", "string" },
    { 72, 330, "edit", "edit" },
    { 73, 331, "@(T", "@(T" },
    { 74, 332, "@T", "@T" },
    { 75, 333, "@[", "@[" },
    { 80, 292, "vxgetfield", "vxgetfield" },
    { 81, 293, "vxvarname", "vxvarname" },
    { 82, 295, "vxvarinfo", "vxvarinfo" },
    { 83, 294, "vxask", "vxask" },
    { 84, 296, "vxopen", "vxopen" },
    { 85, 297, "vxread", "vxread" },
    { 86, 298, "vxwrite", "vxwrite" },
    { 87, 299, "vxrewind", "vxrewind" },
    { 88, 300, "vxclose", "vxclose" },
    { 89, 301, "vxqcinfo", "vxqcinfo" },
    { 90, 354, "vxlostcode", "vxlostcode" },
    { 91, 355, "vxlosttext", "vxlosttext" },
    { 92, 356, "vxaddreason", "vxaddreason" },
    { 93, 357, "vxeditqc", "vxeditqc" },
    { 94, 303, nullptr, "vxdirection" },
    { 95, 322, "vxplateinfo", "vxplateinfo" },
    { 96, 358, "vxtool", "vxtool" },
    { 98, '(', "(", "(" },
    { 99, ')', ")", ")" },
    { 100, '{', "{", "{" },
    { 101, '}', "}", "}" },
    { 102, '+', "+", "+" },
    { 103, '-', "-", "-" },
    { 104, '*', "*", "*" },
    { 105, '/', "/", "/" },
    { 106, '=', "=", "=" },
    { 107, '<', "<", "<" },
    { 108, '>', ">", ">" },
    { 109, 360, "vxreasoninfo", "vxreasoninfo" },
    { 110, 361, "vxexecute", "vxexecute" },
    { 111, 362, "vxrole", "vxrole" },
    { 112, 363, "vxstay", "vxstay" },
    { 113, 364, "vxgetseq", "vxgetseq" },
    { 114, 366, "vxaccess", "vxaccess" },
    { 115, 367, "VXACCESS_NORMAL", "VXACCESS_NORMAL" },
    { 116, 368, "VXACCESS_VIEWONLY", "VXACCESS_VIEWONLY" },
    { 117, 372, "vxautoreason", "vxautoreason" },
    { 118, 373, "vxtrigger", "vxtrigger" },
    { 119, 374, nullptr, "vxstrtodate" },
    { 120, 375, nullptr, "vxdatetostr" },
    { 121, 376, "vxneed", "vxneed" },
    { 122, 377, "VXNEED_HIDE", "VXNEED_HIDE" },
    { 123, 378, "VXNEED_REQUIRED", "VXNEED_REQUIRED" },
    { 124, 379, "VXNEED_OPTIONAL", "VXNEED_OPTIONAL" },
    { 125, 380, "VXNEED_UNEXPECTED", "VXNEED_UNEXPECTED" },
    { 126, 382, "zazura", "zazura" },
    { 127, 383, "@PID", "@PID" },
    { 128, 384, "@VISIT", "@VISIT" },
    { 129, 385, "@PLATE", "@PLATE" },
    { 130, 369, "VXACCESS_MASKED", "VXACCESS_MASKED" },
    { 131, 370, "VXACCESS_HIDDEN", "VXACCESS_HIDDEN" },
    { 132, 386, "vxpref", "vxpref" },
    { 133, 387, "VXPREF_CURRENT", "VXPREF_CURRENT" },
    { 134, 388, "VXPREF_SESSION", "VXPREF_SESSION" },
    { 135, 389, "VXPREF_LOCK", "VXPREF_LOCK" },
    { 136, 390, "vxmode", "vxmode" },
    { 137, 391, "vxview", "vxview" },
    { 138, 392, "vxtime", "vxtime" },
    { 139, 275, "vxdebug", "vxdebug" },
    { 140, 393, "vxtask", "vxtask" },
    { 141, 394, "vxcapture", "vxcapture" },
    { 142, 381, nullptr, "VXNEED_4" },
    { 143, 395, "vxprefinfo", "vxprefinfo" },
    { 144, 396, "vxpassword", "vxpassword" },
    { 145, 397, "vxcenter", "vxcenter" },
    { 146, 398, "vxentrypoint", "vxentrypoint" },
    { 147, 399, "vxpasswdx", "vxpasswdx" },
    { 148, 400, "vxclosestudy", "vxclosestudy" },
    { 149, 401, "vxlogout", "vxlogout" },
    { 150, 402, "vxmetastatus", "vxmetastatus" },
    { 151, 403, "vxmail", "vxmail" },
    { 152, 345, nullptr, "VXVAR_12" },
    { 153, 278, "vxdisplay", "vxdisplay" },
    { 155, 371, "VXACCESS_IMMUTABLE", "VXACCESS_IMMUTABLE" },
    { 156, 327, "time", "time" },
    { 157, 313, "vxanyqc2", "vxanyqc2" },
    { 158, 302, "vxqcinfo2", "vxqcinfo2" },
    { 159, 347, nullptr, "VXVAR_13" },
    { 160, 348, nullptr, "VXVAR_14" },
    { 161, 349, nullptr, "VXVAR_15" },
    { 162, 350, nullptr, "VXVAR_16" },
    { 163, 365, "vxaccessinfo", "vxaccessinfo" },
};

inline constexpr int kCodeCount = int(sizeof(kCodes) / sizeof(kCodes[0]));

} // namespace ecstream
