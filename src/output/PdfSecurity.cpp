/*
 * Derives the keys and password entries of an encrypted PDF and encrypts its data, with everything
 * kept in one KeyInfo. The order of calls matters: EncryptOwnerPassword fills O and ComputeFileId
 * fills fileId, ComputeEncryptKey hashes both into fileKey, and EncryptUserPassword makes U from
 * that key. After that, each object needs ComputeDataKey, then EncryptInit, then EncryptData for
 * its bytes.
 */
#include "output/PdfSecurity.h"

#include <QByteArray>

#include <cstring>

const unsigned char pdfPasswordPadding[32]
    = { 0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E,
          0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A };

void MD5init(MD5_CTX *context)
{
    context->hash.reset();
    std::memset(context->digest, 0, sizeof context->digest);
}

// May be called repeatedly between MD5init and MD5final; the digest is that of all the pieces
// joined together.
void MD5update(MD5_CTX *context, const unsigned char *bytes, unsigned int length)
{
    context->hash.addData(QByteArrayView(reinterpret_cast<const char *>(bytes), qsizetype(length)));
}

void MD5transform(MD5_CTX *context, const unsigned char block[64])
{
    MD5update(context, block, 64);
}

void MD5final(MD5_CTX *context)
{
    const QByteArray d = context->hash.result();
    std::memcpy(context->digest, d.constData(), sizeof context->digest);
}

void RC4init(unsigned char *state, const unsigned char *key, int keyLength)
{
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    unsigned int j = 0;
    for (int i = 0; i < 256; ++i) {
        // A short key is repeated over the 256 steps: with 5 bytes, step 7 uses key[2].
        j = (j + state[i] + key[i % keyLength]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    // Both indices start at 0 for a new key; RC4encrypt keeps them here between calls.
    state[256] = 0;
    state[257] = 0;
}

// Changes the bytes in place. The state moves on with each byte, so data may be passed in
// consecutive pieces, and the same key from a fresh state turns the result back into the input.
void RC4encrypt(unsigned char *state, unsigned char *bytes, int length)
{
    unsigned int i = state[256];
    unsigned int j = state[257];
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        bytes[n] ^= state[(state[i] + state[j]) & 0xFF];
    }
    state[256] = static_cast<unsigned char>(i);
    state[257] = static_cast<unsigned char>(j);
}

namespace {

// A password padded to 32 bytes with the standard string.
void padPassword(const char *password, unsigned char out[32])
{
    // At most 32 characters count. "abc" gives 3 bytes and the first 29 of the padding; an empty
    // password gives the padding alone.
    const size_t n = qMin<size_t>(std::strlen(password), 32);
    std::memcpy(out, password, n);
    std::memcpy(out + n, pdfPasswordPadding, 32 - n);
}

} // namespace

// Restarts the key stream from objectKey, so ComputeDataKey must have run for the object first.
void EncryptInit(KeyInfo *key)
{
    RC4init(key->rc4State, key->objectKey, int(sizeof key->objectKey));
}

void EncryptData(KeyInfo *key, unsigned char *bytes, int length)
{
    RC4encrypt(key->rc4State, bytes, length);
}

void ComputeDataKey(KeyInfo *key, int object, int generation)
{
    // The 5 file key bytes, 3 of the object number and 2 of the generation, low byte first. Object
    // 300, generation 0 appends 2C 01 00 00 00.
    unsigned char material[10];
    std::memcpy(material, key->fileKey, 5);
    material[5] = static_cast<unsigned char>(object & 0xFF);
    material[6] = static_cast<unsigned char>((object >> 8) & 0xFF);
    material[7] = static_cast<unsigned char>((object >> 16) & 0xFF);
    material[8] = static_cast<unsigned char>(generation & 0xFF);
    material[9] = static_cast<unsigned char>((generation >> 8) & 0xFF);
    MD5_CTX md5;
    MD5init(&md5);
    MD5update(&md5, material, sizeof material);
    MD5final(&md5);
    std::memcpy(key->objectKey, md5.digest, sizeof key->objectKey);
}

void EncryptOwnerPassword(KeyInfo *key)
{
    // Without an owner password the user password takes its place, and the record itself is
    // changed accordingly.
    if (key->ownerPassword[0] == '\0')
        std::memcpy(key->ownerPassword, key->userPassword, sizeof key->ownerPassword);
    unsigned char padded[32];
    padPassword(key->ownerPassword, padded);
    MD5_CTX md5;
    MD5init(&md5);
    MD5update(&md5, padded, 32);
    MD5final(&md5);
    unsigned char state[RC4StateSize];
    // The key comes from the owner password, while the text encrypted into O is the padded user
    // password.
    RC4init(state, md5.digest, 5);
    padPassword(key->userPassword, key->O);
    RC4encrypt(state, key->O, 32);
}

QByteArray ctimeText(std::time_t when)
{
    static const char days[7][4] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char months[12][4]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    std::tm t {};
    localtime_r(&when, &t);
    char text[128];
    // The day is padded with a space to keep the text at 24 characters for four-digit years.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[t.tm_wday % 7], months[t.tm_mon % 12],
        t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return QByteArray(text).left(24);
}

void ComputeFileId(KeyInfo *key, std::time_t now)
{
    const QByteArray stamp = ctimeText(now);
    MD5_CTX md5;
    MD5init(&md5);
    MD5update(&md5, reinterpret_cast<const unsigned char *>(stamp.constData()), unsigned(stamp.size()));
    MD5final(&md5);
    std::memcpy(key->fileId, md5.digest, sizeof key->fileId);
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // High half first: byte 0xA7 becomes "a7".
        key->fileIdText[2 * i] = hex[key->fileId[i] >> 4];
        key->fileIdText[2 * i + 1] = hex[key->fileId[i] & 0x0F];
    }
}

void ComputeFileId(KeyInfo *key)
{
    ComputeFileId(key, std::time(nullptr));
}

void ComputeEncryptKey(KeyInfo *key)
{
    unsigned char padded[32];
    padPassword(key->userPassword, padded);
    // Unsigned, so that a negative P yields its two's complement bytes, low byte first: -4 gives
    // FC FF FF FF.
    const quint32 p = static_cast<quint32>(key->P);
    const unsigned char pBytes[4] = { static_cast<unsigned char>(p & 0xFF), static_cast<unsigned char>((p >> 8) & 0xFF),
        static_cast<unsigned char>((p >> 16) & 0xFF), static_cast<unsigned char>((p >> 24) & 0xFF) };
    MD5_CTX md5;
    MD5init(&md5);
    MD5update(&md5, padded, 32);
    MD5update(&md5, key->O, 32);
    MD5update(&md5, pBytes, 4);
    MD5update(&md5, key->fileId, 16);
    MD5final(&md5);
    std::memcpy(key->fileKey, md5.digest, sizeof key->fileKey);
}

// U is the padding string encrypted with the file key, so ComputeEncryptKey must come first.
void EncryptUserPassword(KeyInfo *key)
{
    unsigned char state[RC4StateSize];
    RC4init(state, key->fileKey, int(sizeof key->fileKey));
    std::memcpy(key->U, pdfPasswordPadding, 32);
    RC4encrypt(state, key->U, 32);
}
