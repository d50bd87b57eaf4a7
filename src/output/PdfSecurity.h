#pragma once

#include <QCryptographicHash>

#include <ctime>

// The PDF standard security handler, revision 2 (40-bit RC4 keys): the key
// record of one protected file and the plain functions that fill it. This is
// the format's own protection level, nothing stronger.

// MD5 (RFC 1321). The digest is left in the context by MD5final.
struct MD5_CTX
{
    QCryptographicHash hash { QCryptographicHash::Md5 };
    unsigned char digest[16] = {};
};

void MD5init(MD5_CTX *context);
void MD5update(MD5_CTX *context, const unsigned char *bytes, unsigned int length);
// Feeds one 64-byte block.
void MD5transform(MD5_CTX *context, const unsigned char block[64]);
void MD5final(MD5_CTX *context);

// RC4 over a caller's state: 256 bytes of permutation, then the indices i and j.
constexpr int RC4StateSize = 256 + 2;
void RC4init(unsigned char *state, const unsigned char *key, int keyLength);
void RC4encrypt(unsigned char *state, unsigned char *bytes, int length);

struct KeyInfo
{
    char ownerPassword[33] = {};
    char userPassword[33] = {};
    qint32 P = 0;
    unsigned char O[32] = {};
    unsigned char U[32] = {};
    // The file identifier as 32 lower-case hexadecimal digits, no terminator.
    char fileIdText[32] = {};
    unsigned char fileId[16] = {};
    unsigned char fileKey[5] = {};
    unsigned char objectKey[10] = {};
    unsigned char rc4State[RC4StateSize] = {};
};

// The published 32-byte padding string of the standard security handler.
extern const unsigned char pdfPasswordPadding[32];

void EncryptInit(KeyInfo *key);
void EncryptData(KeyInfo *key, unsigned char *bytes, int length);
void ComputeDataKey(KeyInfo *key, int object, int generation);
void EncryptOwnerPassword(KeyInfo *key);
// The identifier is the MD5 of the 24-character ctime text of the time.
void ComputeFileId(KeyInfo *key, std::time_t now);
void ComputeFileId(KeyInfo *key);
void ComputeEncryptKey(KeyInfo *key);
void EncryptUserPassword(KeyInfo *key);

// The 24 characters of the C library's ctime text ("Fri Dec  4 03:05:26 2026"),
// in English whatever the locale.
QByteArray ctimeText(std::time_t when);
