#pragma once

// The token reader over the compiled edit-check stream.

#include <cstdint>

struct symbol_s;

extern int line_number;
extern const char *file_name;

void set_object_file(const char *data, int length);
int grammarlex();
void push_include(const char *name);

// The printed name of a token for compile messages: the keyword's spelling,
// nullptr for tokens without one.
const char *token_spelling(int token);

// File names stay alive while nodes point at them; released with the program.
void lexer_release_names();
