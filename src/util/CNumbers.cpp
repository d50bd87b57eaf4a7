/*
 * Runs the C library's number conversions under the "C" locale, switched for the calling thread
 * alone and restored on return. The public functions hold an InCLocale guard themselves or call
 * one that does.
 */
#include "util/CNumbers.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale()
{
    // Made once, on first use, and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// The C locale for this thread while it lives. Should the locale not be
// made, uselocale(0) only asks and changes nothing.
class InCLocale
{
public:
    InCLocale()
        : previous(uselocale(cLocale()))
    { }
    ~InCLocale() { uselocale(previous); }
    InCLocale(const InCLocale &) = delete;
    InCLocale &operator=(const InCLocale &) = delete;

private:
    locale_t previous;
};

} // namespace

double c_strtod(const char *text, char **end)
{
    const InCLocale c;
    return std::strtod(text, end);
}

double c_atof(const char *text)
{
    return c_strtod(text, nullptr);
}

int c_snprintf(char *buffer, size_t size, const char *format, ...)
{
    const InCLocale c;
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return n;
}

std::string c_vformat(const char *format, va_list ap)
{
    const InCLocale c;
    va_list copy;
    // Formatting uses up an argument list, so the first pass works on a copy and ap stays fresh
    // for a second.
    va_copy(copy, ap);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // A result of 511 characters still fits with its terminator; 512 takes the second pass.
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    // One extra byte holds the terminator, which resize() then cuts off.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, ap);
    out.resize(size_t(n));
    return out;
}

std::string c_format(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string out = c_vformat(format, ap);
    va_end(ap);
    return out;
}
