#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// C-library number conversions that read and write "1.5" whatever the
// process locale. Qt sets the locale from the environment at start, and
// under a comma-decimal LC_NUMERIC the plain strtod, atof and printf "%f"
// would read "1.5" as 1 and write "1,500000". Every C-library conversion of
// a number goes through these.

double c_strtod(const char *text, char **end = nullptr);
double c_atof(const char *text);
int c_snprintf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The whole formatted text, however long.
std::string c_vformat(const char *format, va_list ap);
std::string c_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
