#pragma once

#include <QString>

#include <cstdio>

// Process-wide client modes and settings, reached through free functions.

void setClinicalQC(bool on);
bool isClinicalQC();
void setWebClient(bool on);
bool isWebClient();
void setRoamClient(bool on);
bool isRoamClient();
void setShowDashView(bool on);
bool isShowDashView();
void setCmdClient(bool on);
bool isCmdClient();
void setDEdavorClient(bool on);
bool isDEdavorClient();
void setVXpdfpkgClient(bool on);
bool isVXpdfpkgClient();

// Bits 0 to 31 of one word; a bit number of 32 or more changes nothing and
// tests false.
void setBit(unsigned *word, unsigned bit, bool on);
void clearBit(unsigned *word, unsigned bit);
bool testBit(unsigned *word, unsigned bit);

void saveMainWindowTitle(const QString &title);
QString getMainWindowTitle();

// Only 0, 1 and 2 are stored.
void setReviewSplitMode(int mode);
int getReviewSplitMode();

// The command-line clients' message log: standard error until a stream is set.
void setLogCmd(FILE *stream);
void logCmdMsg(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);

// The organisation name of the per-user settings store.
QString settingsOrganisation();
void putKeyValue(const QString &application, const QString &key, const QString &value);
QString getKeyValue(const QString &application, const QString &key);

QString logonOsUser();
