/* The edit-check language: an LALR(1) grammar over the tokens of the
   compiled stream. The actions build the program trees; the builders live
   in EcBuild.cpp. */

%define api.prefix {grammar}
%define parse.error simple

%code requires {
#include <cstdint>
struct node_s;
struct defn_s;
struct symbol_s;
}

%code {
#include "editcheck/EcBuild.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcLexer.h"
#include "editcheck/EcTree.h"
#include <cstdlib>
}

%union {
    int64_t i;
    double f;
    char *str;
    symbol_s *sym;
    node_s *node;
    defn_s *defn;
    int n;
}

%destructor { std::free($$); } <str>

%token LE 258 GE 259 NE 260 EQ 261 AND 262 OR 263
%token <sym> IDENT 264
%token <str> STRLIT 265
%token <i> INTLIT 266
%token <f> FLOATLIT 267
%token WHILE 268 CONTINUE 269 BREAK 270 IF 271 ELSE 272 RETURN 273
%token VXMESSAGE 274 VXDEBUG 275 VXWARNING 276 VXERROR 277 VXDISPLAY 278
%token VXILLEGAL 279 VXLEGAL 280 EXIT 281 FORMAT 282 GROUP 283
%token DOVOROZU 284 VXRUN 285 VXLENGTH 286 VXSUBSTR 287 VXWHOAMI 288 VXTODAY 289
%token DEDAVOR 290 VXMATCH 291 VXGETFIELD 292 VXVARNAME 293 VXASK 294 VXVARINFO 295
%token VXOPEN 296 VXREAD 297 VXWRITE 298 VXREWIND 299 VXCLOSE 300 VXQCINFO 301
%token VXQCINFO2 302 DIRECTION 303 VXMISSING 304 VXMISSINGRECORD 305 VXBLANK 306
%token VXMISSVAL 307 VXMISSCODE 308 VXLOOKUP 309 VXADDQC 310 VXADDMPQC 311
%token VXANYQC 312 VXANYQC2 313 VXRESQC 314 VXUNRESQC 315 VXGETLEVEL 316 VXMOVETO 317
%token INT 318 SQRT 319 VXDELMPQC 320 VXANYMPQC 321 VXPLATEINFO 322
%token NUMBER 323 CHOICE 324 CHECK 325 DATE 326 TIME 327 VAS 328 STRING 329 EDIT 330
%token ATPT 331 ATT 332 ATBR 333
%token VARSEL9 334 VARSEL0 335 VARSEL1 336 VARSEL2 337 VARSEL3 338 VARSEL7 339
%token VARSEL4 340 VARSEL5 341 VARSEL6 342 VARSEL8 343 VARSEL10 344 VARSEL12 345
%token VARSEL11 346 VARSEL13 347 VARSEL14 348 VARSEL15 349 VARSEL16 350
%token PLATESEL0 351 PLATESEL1 352 PLATESEL2 353
%token VXLOSTCODE 354 VXLOSTTEXT 355 VXADDREASON 356 VXEDITQC 357 VXTOOL 358
%token VXANYREASON 359 VXREASONINFO 360 VXEXECUTE 361 VXROLE 362 VXSTAY 363
%token VXGETSEQ 364 VXACCESSINFO 365 VXACCESS 366
%token ACC_NORMAL 367 ACC_VIEWONLY 368 ACC_MASKED 369 ACC_HIDDEN 370 ACC_IMMUTABLE 371
%token VXAUTOREASON 372 VXTRIGGER 373 STRTODATE 374 DATETOSTR 375
%token VXNEED 376 NEED_HIDE 377 NEED_REQUIRED 378 NEED_OPTIONAL 379 NEED_UNEXPECTED 380 NEED_4 381
%token ZAZURA 382 ATPID 383 ATVISIT 384 ATPLATE 385
%token VXPREF 386 PREF_CURRENT 387 PREF_SESSION 388 PREF_LOCK 389
%token VXMODE 390 VXVIEW 391 VXTIME 392 VXTASK 393 VXCAPTURE 394 VXPREFINFO 395
%token VXPASSWORD 396 VXCENTER 397 VXENTRYPOINT 398 VXPASSWDX 399 VXCLOSESTUDY 400
%token VXLOGOUT 401 VXMETASTATUS 402 VXMAIL 403

%type <n> type vartype decltype access need pref varsel platesel
%type <defn> funchead params_opt params locals declarators declarator groups
%type <node> statements statement expr fieldref module key visit plate dflt opt
%type <node> printlist args grouplist qcpairs builtin
%type <i> qcname rsnname

%right '='
%left OR
%left AND
%left EQ NE '<' LE '>' GE
%left '+' '-'
%left '*' '/' '%'
%left '^'
%precedence UNARY
%precedence LOWER_THAN_ELSE
%precedence ELSE

%%

program
    : %empty
    | program item
    ;

item
    : DATE FORMAT STRLIT { ec_date_format($3); }
    | decltype declarators ';' { ec_global_decl($1, $2); }
    | funchead '(' params_opt ')' '{' locals groups
        { $<node>$ = ec_func_body_start($1, $3, $6, $7); }
      statements '}'
        { ec_func_end($1, $3, $6, $7, $<node>8, $9); }
    | error '}'
    ;

type
    : NUMBER { $$ = 1; }
    | CHOICE { $$ = 2; }
    | CHECK { $$ = 3; }
    | DATE { $$ = 5; }
    | VAS { $$ = 6; }
    | STRING { $$ = 4; }
    | TIME { $$ = 7; }
    ;

vartype
    : type { $$ = $1; ec_set_decl_type($1); }
    ;

decltype
    : vartype { $$ = $1; }
    | EDIT { $$ = 9; ec_set_decl_type(9); }
    ;

funchead
    : decltype IDENT { $$ = ec_func_begin($1, $2); }
    ;

declarators
    : declarator { $$ = $1; }
    | declarators ',' declarator { $$ = ec_link_front($3, $1); }
    ;

declarator
    : IDENT { $$ = ec_declare($1, nullptr); }
    | IDENT '=' expr { $$ = ec_declare($1, $3); }
    ;

params_opt
    : %empty { $$ = nullptr; }
    | params { $$ = $1; }
    ;

params
    : type IDENT { $$ = ec_param($1, $2, nullptr); }
    | params ',' type IDENT { $$ = ec_param($3, $4, $1); }
    ;

locals
    : %empty { $$ = nullptr; }
    | locals vartype declarators ';' { $$ = ec_locals_append($1, $3); }
    ;

groups
    : %empty { $$ = nullptr; }
    | groups GROUP IDENT grouplist ';' { $$ = ec_group($1, $3, $4); }
    ;

grouplist
    : fieldref { $$ = $1; }
    | grouplist ',' fieldref { $$ = append_node($1, $3); }
    ;

statements
    : %empty { $$ = nullptr; }
    | statements statement { $$ = append_node($1, $2); }
    | statements error ';' { $$ = $1; }
    ;

statement
    : '{' statements '}' { $$ = $2; }
    | expr ';' { $$ = ec_stmt_expr($1); }
    | WHILE '(' expr ')' { ++loop_count; } statement { --loop_count; $$ = ec_stmt_while($3, $6); }
    | IF '(' expr ')' statement %prec LOWER_THAN_ELSE { $$ = ec_stmt_if($3, $5, nullptr, false); }
    | IF '(' expr ')' statement ELSE statement { $$ = ec_stmt_if($3, $5, $7, true); }
    | BREAK ';' { $$ = ec_stmt_loopctl(true); }
    | CONTINUE ';' { $$ = ec_stmt_loopctl(false); }
    | RETURN expr ';' { $$ = ec_stmt_return($2); }
    | RETURN ';' { $$ = ec_stmt_return(nullptr); }
    | EXIT ';' { $$ = newnode(N_EXIT, "exit"); }
    | ';' { $$ = nullptr; }
    | VXMESSAGE '(' printlist ')' ';' { $$ = ec_printnode(N_MESSAGE, "message", $3); }
    | VXDEBUG '(' printlist ')' ';' { $$ = ec_printnode(N_DEBUG, "debug", $3); }
    | VXWARNING '(' printlist ')' ';' { $$ = ec_printnode(N_WARNING, "warning", $3); }
    | VXERROR '(' printlist ')' ';' { $$ = ec_printnode(N_ERROR, "error", $3); }
    | VXDISPLAY '(' printlist ')' ';' { $$ = ec_printnode(N_DISPLAY, "display", $3); }
    | ZAZURA '(' printlist ')' ';' { $$ = ec_printnode(N_HELP, "help", $3); }
    | VXILLEGAL '(' fieldref ')' ';' { $$ = ec_builtin(N_ILLEGAL, "vxillegal", 0, {$3, ec_const(0)}); }
    | VXILLEGAL '(' fieldref ',' expr ')' ';' { $$ = ec_builtin(N_ILLEGAL, "vxillegal", 0, {$3, make_rval($5)}); }
    | VXMOVETO '(' fieldref ')' ';' { $$ = ec_builtin(N_MOVETO, "vxmoveto", 0, {$3}); }
    | VXSTAY '(' fieldref ')' ';' { $$ = ec_builtin(N_STAY, "stay", 0, {$3}); }
    | VXACCESS '(' fieldref ',' access ')' ';' { $$ = ec_builtin(N_ACCESS, "access", 0, {$3, ec_const($5)}); }
    | VXAUTOREASON '(' expr ')' ';' { $$ = ec_builtin(N_AUTOREASON, "autoreason", 0, {make_rval($3)}); }
    | VXNEED '(' need ',' expr ',' expr ')' ';'
        { $$ = ec_builtin(N_NEED, "vxneed", 0, {ec_const($3), make_rval($5), make_rval($7)}); }
    | VXPREF '(' expr ',' expr ',' pref ')' ';'
        { $$ = ec_builtin(N_PREF, "pref", 0, {make_rval($3), make_rval($5), ec_const($7)}); }
    ;

access
    : ACC_NORMAL { $$ = 0; }
    | ACC_VIEWONLY { $$ = 1; }
    | ACC_MASKED { $$ = 2; }
    | ACC_HIDDEN { $$ = 3; }
    | ACC_IMMUTABLE { $$ = 4; }
    ;

need
    : NEED_HIDE { $$ = 0; }
    | NEED_REQUIRED { $$ = 1; }
    | NEED_OPTIONAL { $$ = 2; }
    | NEED_UNEXPECTED { $$ = 3; }
    | NEED_4 { $$ = 4; }
    ;

pref
    : PREF_CURRENT { $$ = 0; }
    | PREF_SESSION { $$ = 1; }
    | PREF_LOCK { $$ = 2; }
    ;

varsel
    : VARSEL0 { $$ = 0; }
    | VARSEL1 { $$ = 1; }
    | VARSEL2 { $$ = 2; }
    | VARSEL3 { $$ = 3; }
    | VARSEL4 { $$ = 4; }
    | VARSEL5 { $$ = 5; }
    | VARSEL6 { $$ = 6; }
    | VARSEL7 { $$ = 7; }
    | VARSEL8 { $$ = 8; }
    | VARSEL9 { $$ = 9; }
    | VARSEL10 { $$ = 10; }
    | VARSEL11 { $$ = 11; }
    | VARSEL12 { $$ = 12; }
    | VARSEL13 { $$ = 13; }
    | VARSEL14 { $$ = 14; }
    | VARSEL15 { $$ = 15; }
    | VARSEL16 { $$ = 16; }
    ;

platesel
    : PLATESEL0 { $$ = 0; }
    | PLATESEL1 { $$ = 1; }
    | PLATESEL2 { $$ = 2; }
    ;

printlist
    : expr { $$ = ec_printable($1); }
    | printlist ',' expr { $$ = ec_push_front(ec_printable($3), $1); }
    ;

args
    : expr { $$ = make_rval($1); }
    | args ',' expr { $$ = ec_push_front(make_rval($3), $1); }
    ;

opt
    : %empty { $$ = ec_const(0); }
    | ',' expr { $$ = make_rval($2); }
    ;

key
    : %empty { $$ = newnode(N_CURKEY, "current key"); }
    | expr { $$ = make_rval($1); }
    ;

visit
    : %empty { $$ = newnode(N_CURVISIT, "current visit"); }
    | expr { $$ = make_rval($1); }
    ;

plate
    : %empty { $$ = newnode(N_CURPLATE, "current plate"); }
    | expr { $$ = make_rval($1); }
    ;

dflt
    : %empty { $$ = ec_const(-1, "defaultable"); }
    | expr { $$ = make_rval($1); }
    ;

expr
    : expr '=' expr { $$ = make_assn($1, $3); }
    | expr OR expr { $$ = ec_logical(N_OR, "||", $1, $3); }
    | expr AND expr { $$ = ec_logical(N_AND, "&&", $1, $3); }
    | expr EQ expr { $$ = ec_compare(N_EQ, "==", $1, $3); }
    | expr NE expr { $$ = ec_compare(N_NE, "!=", $1, $3); }
    | expr '<' expr { $$ = ec_compare(N_LT, "<", $1, $3); }
    | expr LE expr { $$ = ec_compare(N_LE, "<=", $1, $3); }
    | expr '>' expr { $$ = ec_compare(N_GT, ">", $1, $3); }
    | expr GE expr { $$ = ec_compare(N_GE, ">=", $1, $3); }
    | expr '+' expr { $$ = make_binary(N_ADD, "+", $1, $3); }
    | expr '-' expr { $$ = make_binary(N_SUB, "-", $1, $3); }
    | expr '*' expr { $$ = make_binary(N_MUL, "*", $1, $3); }
    | expr '/' expr { $$ = make_binary(N_DIV, "/", $1, $3); }
    | expr '%' expr { $$ = make_binary(N_MOD, "%", $1, $3); }
    | expr '^' expr { $$ = make_binary(N_POW, "^", $1, $3); }
    | '-' expr %prec UNARY { $$ = ec_negate($2); }
    | '!' expr %prec UNARY { $$ = ec_not($2); }
    | '(' expr ')' { $$ = $2; }
    | '(' type ')' '(' expr ')' { $$ = $5; }
    | INTLIT { $$ = ec_const($1); }
    | FLOATLIT { $$ = ec_float($1); }
    | STRLIT { $$ = ec_string($1); }
    | '.' { $$ = ec_curfield(); }
    | IDENT '(' args ')' { $$ = make_call($1, $3); }
    | IDENT '(' ')' { $$ = make_call($1, nullptr); }
    | fieldref { $$ = $1; }
    | builtin { $$ = $1; }
    ;

module
    : IDENT '.' { $$ = ec_module($1, 1, nullptr); }
    | IDENT '[' expr ']' '.' { $$ = ec_module($1, 2, $3); }
    | '.' { $$ = ec_module(nullptr, 3, nullptr); }
    ;

fieldref
    : IDENT { $$ = ec_ref_name($1, nullptr); }
    | module IDENT { $$ = ec_ref_name($2, $1); }
    | IDENT '[' key ',' visit ',' plate ']' { $$ = ec_ref_field($1, $3, $5, $7, nullptr); }
    | module IDENT '[' key ',' visit ',' plate ']' { $$ = ec_ref_field($2, $4, $6, $8, $1); }
    | IDENT '[' expr ']' { $$ = ec_ref_group($1, $3); }
    | ATPID { $$ = newnode(N_CURKEY, "current key"); }
    | ATVISIT { $$ = newnode(N_CURVISIT, "current visit"); }
    | ATPLATE { $$ = newnode(N_CURPLATE, "current plate"); }
    | ATT { $$ = ec_relfield(nullptr, 0); }
    | ATPT '+' expr ')' { $$ = ec_relfield($3, 1); }
    | ATPT expr ')' { $$ = ec_relfield($2, 1); }
    | ATBR expr ']' { $$ = ec_relfield($2, 2); }
    | ATBR key ',' visit ',' plate ',' expr ']' { $$ = ec_attfq($2, $4, $6, $8); }
    ;

qcname
    : IDENT { $$ = ec_record_position($1, 511); }
    ;

rsnname
    : IDENT { $$ = ec_record_position($1, 510); }
    ;

qcpairs
    : ',' qcname ',' expr { $$ = ec_qcpair(nullptr, $2, $4); }
    | qcpairs ',' qcname ',' expr { $$ = ec_qcpair($1, $3, $5); }
    ;

builtin
    : VXLEGAL '(' fieldref ')' { $$ = ec_builtin(N_LEGAL, "legal", 1, {$3}); }
    | VXACCESSINFO '(' fieldref ')' { $$ = ec_builtin(N_ACCESSINFO, "accessinfo", 1, {$3}); }
    | VXMISSING '(' expr ')' { $$ = ec_builtin(N_MISSING, "missing", 1, {make_rval($3)}); }
    | VXBLANK '(' expr ')' { $$ = ec_builtin(N_BLANK, "blank", 1, {make_rval($3)}); }
    | VXMISSVAL '(' expr ')' { $$ = ec_builtin(N_MISSINGVAL, "missingval", 4, {make_rval($3)}); }
    | VXMISSCODE '(' expr ')' { $$ = ec_builtin(N_MISSINGCODE, "missingcode", 4, {make_rval($3)}); }
    | VXMISSINGRECORD '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_MISSREC, "missrec", 1, {$3, $5, $7}); }
    | VXROLE '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_ROLE, "role", 4, {$3, $5, $7}); }
    | VXROLE '(' ')' { $$ = ec_builtin(N_ROLE, "role", 4, {newnode(N_CURKEY, "current key"), newnode(N_CURVISIT, "current visit"), newnode(N_CURPLATE, "current plate")}); }
    | VXLOSTCODE '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_LOSTCODE, "lostcode", 4, {$3, $5, $7}); }
    | VXLOSTTEXT '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_LOSTTEXT, "losttext", 4, {$3, $5, $7}); }
    | VXLOOKUP '(' expr ',' fieldref ',' expr ',' expr ')'
        { $$ = ec_builtin(N_LOOKUP, "lookup", 4, {make_rval($3), make_rval($5), make_rval($7), make_rval($9)}); }
    | VXADDQC '(' fieldref ',' expr ',' expr ',' expr ',' expr ',' expr opt ')'
        { $$ = ec_builtin(N_ADDQC, "addqc", 1, {$3, make_rval($5), make_rval($7), make_rval($9), make_rval($11), make_rval($13), $14}); }
    | VXEDITQC '(' fieldref qcpairs ')' { $$ = ec_builtin(N_EDITQC, "editqc", 1, {$3, $4}); }
    | VXADDMPQC '(' key ',' visit ',' plate ',' expr ',' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_ADDMPQC, "mp_qc", 1, {$3, $5, $7, make_rval($9), make_rval($11), make_rval($13), make_rval($15)}); }
    | VXDELMPQC '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_DELMPQC, "delmpqc", 1, {$3, $5, $7}); }
    | VXANYMPQC '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_ANYMPQC, "anympqc", 1, {$3, $5, $7}); }
    | VXANYQC2 '(' fieldref ')' { $$ = ec_builtin(N_ANYQC2, "anyqc2", 1, {$3}); }
    | VXANYQC '(' fieldref opt ')' { $$ = ec_builtin(N_ANYQC, "anyqc", 1, {$3, $4}); }
    | VXRESQC '(' fieldref opt ')' { $$ = ec_builtin(N_RESQC, "resqc", 1, {$3, $4}); }
    | VXUNRESQC '(' fieldref opt ')' { $$ = ec_builtin(N_UNRESQC, "unresqc", 1, {$3, $4}); }
    | VXANYREASON '(' fieldref ')' { $$ = ec_builtin(N_ANYREASON, "anyreason", 1, {$3}); }
    | VXADDREASON '(' fieldref ',' expr opt ')' { $$ = ec_builtin(N_ADDREASON, "addreason", 4, {$3, make_rval($5), $6}); }
    | INT '(' expr ')' { $$ = ec_builtin(N_INT, "INT()", 1, {make_rval($3)}); }
    | SQRT '(' expr ')' { $$ = ec_builtin(N_SQRT, "SQRT()", 1, {make_rval($3)}); }
    | VXGETLEVEL '(' ')' { $$ = ec_builtin(N_GETLEVEL, "getlevel", 1, {}); }
    | DOVOROZU '(' printlist ')' { $$ = ec_printnode(N_SYSTEM, "system", $3); }
    | VXRUN '(' printlist ')' { $$ = ec_printnode(N_RUN, "run", $3); }
    | VXEXECUTE '(' printlist ')' { $$ = ec_printnode(N_EXECUTE, "execute", $3); }
    | VXLENGTH '(' expr ')' { $$ = ec_builtin(N_LENGTH, "vxlength", 1, {ec_printable($3)}); }
    | VXSUBSTR '(' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_SUBSTR, "substring", 4, {ec_printable($3), make_rval($5), make_rval($7)}); }
    | VXWHOAMI '(' ')' { $$ = ec_builtin(N_WHOAMI, "whoami", 4, {}); }
    | VXMODE '(' ')' { $$ = ec_builtin(N_MODE, "mode", 4, {}); }
    | VXVIEW '(' ')' { $$ = ec_builtin(N_VIEW, "view", 4, {}); }
    | VXTIME '(' ')' { $$ = ec_builtin(N_TIME, "vxtime", 4, {}); }
    | VXENTRYPOINT '(' ')' { $$ = ec_builtin(N_ENTRYPOINT, "entrypoint", 4, {}); }
    | VXTASK '(' ')' { $$ = ec_builtin(N_TASK, "task", 4, {ec_const(0), newnode(N_CURKEY, "current key"), newnode(N_CURVISIT, "current visit"), newnode(N_CURPLATE, "current plate")}); }
    | VXTASK '(' key ',' visit ',' plate ')' { $$ = ec_builtin(N_TASK, "task", 4, {ec_const(1), $3, $5, $7}); }
    | VXTODAY '(' ')' { $$ = ec_builtin(N_TODAY, "today", 5, {}); }
    | DEDAVOR '(' ')' { $$ = ec_tool(nullptr); }
    | VXTOOL '(' STRLIT ')' { $$ = ec_tool($3); }
    | DIRECTION '(' ')' { $$ = ec_builtin(N_DIRECTION, "direction", 1, {}); }
    | VXMATCH '(' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_MATCH, "match", 1, {ec_printable($3), ec_printable($5), ec_printable($7)}); }
    | VXGETFIELD '(' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_GETFIELD, "getfield", 4, {ec_printable($3), make_rval($5), make_rval($7)}); }
    | VXVARNAME '(' fieldref ')' { $$ = ec_builtin(N_VARINFO, "varname", 4, {$3, ec_const(0), ec_const(0)}); }
    | VXVARINFO '(' fieldref ',' varsel opt ')' { $$ = ec_varinfo($3, $5, $6); }
    | VXPLATEINFO '(' expr ',' platesel ')' { $$ = ec_builtin(N_PLATEINFO, "plateinfo", 4, {make_rval($3), ec_const($5)}); }
    | VXQCINFO2 '(' fieldref ',' qcname ')' { $$ = ec_builtin(N_QCINFO2, "qcinfo2", 4, {$3, ec_const($5)}); }
    | VXQCINFO '(' fieldref ',' qcname opt ')' { $$ = ec_builtin(N_QCINFO, "qcinfo", 4, {$3, ec_const($5), $6}); }
    | VXREASONINFO '(' fieldref ',' rsnname ')' { $$ = ec_builtin(N_REASONINFO, "reasoninfo", 4, {$3, ec_const($5)}); }
    | VXASK '(' expr ',' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_ASK, "ask", 1, {ec_printable($3), make_rval($5), make_rval($7), make_rval($9)}); }
    | VXOPEN '(' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_OPEN, "open", 1, {ec_printable($3), make_rval($5), make_rval($7)}); }
    | VXREAD '(' expr ',' expr ')' { $$ = ec_readwrite(N_READ, "read", $3, make_assn($5, nullptr)); }
    | VXWRITE '(' expr ',' expr ')' { $$ = ec_readwrite(N_WRITE, "write", $3, make_rval($5)); }
    | VXREWIND '(' expr ')' { $$ = ec_builtin(N_REWIND, "rewind", 1, {ec_printable($3)}); }
    | VXCLOSE '(' expr ')' { $$ = ec_builtin(N_CLOSE, "close", 1, {ec_printable($3)}); }
    | VXGETSEQ '(' key ',' plate ')' { $$ = ec_builtin(N_GETSEQ, "getseq", 4, {$3, $5}); }
    | VXTRIGGER '(' key ',' visit ',' plate ',' dflt ',' dflt ',' expr ',' expr ')'
        { $$ = ec_builtin(N_TRIGGER, "trigger", 1, {$3, $5, $7, $9, $11, make_rval($13), make_rval($15)}); }
    | STRTODATE '(' expr ',' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_STRTODATE, "strtodate", 5, {make_rval($3), make_rval($5), make_rval($7), make_rval($9)}); }
    | DATETOSTR '(' expr ',' expr ')' { $$ = ec_builtin(N_DATETOSTR, "datetostr", 4, {make_rval($3), make_rval($5)}); }
    | VXCAPTURE '(' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_CAPTURE, "capture", 4, {make_rval($3), make_rval($5), make_rval($7)}); }
    | VXPREFINFO '(' expr ')' { $$ = ec_builtin(N_PREFINFO, "prefinfo", 4, {make_rval($3)}); }
    | VXPASSWORD '(' expr ',' expr ')' { $$ = ec_builtin(N_PASSWORD, "password", 1, {make_rval($3), make_rval($5)}); }
    | VXPASSWDX '(' expr ',' expr ')' { $$ = ec_builtin(N_PASSWDX, "passwdx", 1, {make_rval($3), make_rval($5)}); }
    | VXCENTER '(' expr ')' { $$ = ec_builtin(N_CENTER, "center", 1, {make_rval($3)}); }
    | VXCLOSESTUDY '(' expr ')' { $$ = ec_builtin(N_CLOSESTUDY, "closestudy", 1, {make_rval($3)}); }
    | VXLOGOUT '(' expr ')' { $$ = ec_builtin(N_LOGOUT, "logout", 1, {make_rval($3)}); }
    | VXMETASTATUS '(' key ',' expr ',' expr ',' expr ',' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_METASTATUS, "metastatus", 1, {$3, make_rval($5), make_rval($7), make_rval($9), make_rval($11), make_rval($13), make_rval($15)}); }
    | VXMAIL '(' expr ',' expr ',' expr ',' expr ')'
        { $$ = ec_builtin(N_MAIL, "mail", 1, {make_rval($3), make_rval($5), make_rval($7), make_rval($9)}); }
    ;

%%
