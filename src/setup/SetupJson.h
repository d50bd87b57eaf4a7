#pragma once

// Value helpers of the setup JSON and the repair messages one setup load
// collects. An absent key or a value of another JSON type reads as the
// default, so an older or hand-edited setup still loads.

#include <QString>
#include <QStringList>

#include <jansson.h>

namespace setupjson {

// The version of the setup layout this client reads and writes.
inline constexpr char kSetupVersion[] = "2014.0.0";

// The readings below of a value already found (null when absent).
bool boolOf(const json_t *value);
QString stringOf(const json_t *value);
long long numberOf(const json_t *value, long long fallback);
unsigned int bitmapOf(const json_t *value);

// True only for a present JSON true.
bool getBoolValue(const json_t *object, const char *key);
// The UTF-8 text of a JSON string; empty otherwise.
QString getStringValue(const json_t *object, const char *key);
// A JSON string cut to at most `limit` characters, never inside a character.
QString getStringValue(const json_t *object, const char *key, int limit);
// A JSON integer; `fallback` for anything else (a real counts as absent).
long long getNumberValue(const json_t *object, const char *key, long long fallback);
// Whether the key holds a JSON integer.
bool hasNumber(const json_t *object, const char *key);

void setStringValue(json_t *object, const char *key, const QString &text);
void setStringValue(json_t *object, const char *key, const char *text);
void setNumberValue(json_t *object, const char *key, long long value);
void setBoolValue(json_t *object, const char *key, bool flag);

// At most `limit` UTF-16 units, backing off rather than splitting a pair.
QString cutText(const QString &text, int limit);

// A property word as binary digits (rightmost bit 0); 0 when not binary.
unsigned int readBitmap(const json_t *object, const char *key);
// Exactly 32 binary digits, bit 31 first.
QString bitmapText(unsigned int word);

// The index of `text` in a label table, or -1.
int labelIndex(const QString &text, const char *const *table, int count);

// Repair messages of the running load: emptied at its start, copied to the
// study's setup messages at its end, and counted by its validation.
QStringList &recoveryErrors();

} // namespace setupjson
