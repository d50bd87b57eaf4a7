// The standard security handler's parts: RC4 against published vectors, MD5
// behind its names, the password padding and the per-object keys.

#include "OstTest.h"

#include "output/PdfSecurity.h"

#include <QTest>

#include <cstring>

namespace {
// RC4encrypt works in place, so it runs on a copy: out.data() detaches from the caller's bytes.
// Each call sets up a fresh state, which makes the result depend on key and data alone.
QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char state[RC4StateSize];
    RC4init(state, reinterpret_cast<const unsigned char *>(key.constData()), int(key.size()));
    QByteArray out = data;
    RC4encrypt(state, reinterpret_cast<unsigned char *>(out.data()), int(out.size()));
    return out;
}

// Gives the 16 raw digest bytes, not hex, because the tests below cut RC4 keys from them with
// left().
QByteArray md5(const QByteArray &data)
{
    MD5_CTX c;
    MD5init(&c);
    MD5update(&c, reinterpret_cast<const unsigned char *>(data.constData()), unsigned(data.size()));
    MD5final(&c);
    return QByteArray(reinterpret_cast<const char *>(c.digest), 16);
}
} // namespace

class PdfSecurityTest : public QObject
{
    Q_OBJECT

private slots:
    void rc4Vectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext")
                             << QByteArray::fromHex("bbf316e8d940af0ad3");
        QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia") << QByteArray::fromHex("1021bf0420");
        QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                << QByteArray::fromHex("45a01f645fc35b383552544b9bf5");
        // The 40-bit key stream of the RC4 test vectors, offset 0.
        QTest::newRow("40-bit") << QByteArray::fromHex("0102030405") << QByteArray(16, '\0')
                                << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8");
    }

    void rc4Vectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        QCOMPARE(rc4(key, plain).toHex(), cipher.toHex());
        // The state goes on across calls: two halves give the same stream.
        unsigned char state[RC4StateSize];
        RC4init(state, reinterpret_cast<const unsigned char *>(key.constData()), int(key.size()));
        QByteArray split = plain;
        // An odd length splits unevenly: the 9 bytes of "Plaintext" go as 4 and then 5.
        const int half = int(split.size()) / 2;
        RC4encrypt(state, reinterpret_cast<unsigned char *>(split.data()), half);
        RC4encrypt(state, reinterpret_cast<unsigned char *>(split.data()) + half, int(split.size()) - half);
        QCOMPARE(split.toHex(), cipher.toHex());
    }

    void md5Vectors()
    {
        QCOMPARE(md5(QByteArray()).toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(md5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        // A block fed through the block function hashes as the same bytes.
        const QByteArray block(64, 'a');
        MD5_CTX c;
        MD5init(&c);
        // 64 bytes are exactly one MD5 block. MD5's final padding holds the message length, so the
        // digests agree only if the block function counts these bytes as MD5update does.
        MD5transform(&c, reinterpret_cast<const unsigned char *>(block.constData()));
        MD5final(&c);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c.digest), 16), md5(block));
    }

    // Follows the keys in the order they depend on each other: the owner entry O and the file id
    // go into the file key, the file key makes the user entry U and the object key, and the object
    // key encrypts strings. The expected values are rebuilt step by step with the two helpers
    // above.
    void keysFollowTheFormat()
    {
        KeyInfo k;
        std::strcpy(k.userPassword, "secret");
        k.P = -4;
        EncryptOwnerPassword(&k);
        // The owner password left empty takes the user password.
        QCOMPARE(QByteArray(k.ownerPassword), QByteArray("secret"));
        // The six letters of "secret" and 26 padding bytes make the fixed length of 32.
        QByteArray padded = QByteArray("secret") + QByteArray(reinterpret_cast<const char *>(pdfPasswordPadding), 26);
        // The key is the first 5 bytes (40 bits) of the padded owner password's MD5, and the data
        // is the padded user password. Both are the same bytes here because the owner password was
        // left empty.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.O), 32), rc4(md5(padded).left(5), padded));

        ComputeFileId(&k, std::time_t(1700000000));
        const QByteArray stamp = ctimeText(std::time_t(1700000000));
        // The text has the form of ctime's, 24 characters without the line end. A newline left on
        // it would change the hash and so the file id.
        QCOMPARE(stamp.size(), 24);
        QCOMPARE(QByteArray(k.fileIdText, 32), md5(stamp).toHex());

        ComputeEncryptKey(&k);
        // The hashed material is 32 + 32 + 4 + 16 = 84 bytes. P = -4 is 0xfffffffc in 32 bits and
        // goes in low byte first, as fc ff ff ff.
        const QByteArray material = padded + QByteArray(reinterpret_cast<const char *>(k.O), 32)
            + QByteArray::fromHex("fcffffff") + QByteArray(reinterpret_cast<const char *>(k.fileId), 16);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.fileKey), 5), md5(material).left(5));

        EncryptUserPassword(&k);
        // U is the padding string itself, encrypted with the file key.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.U), 32),
            rc4(md5(material).left(5), QByteArray(reinterpret_cast<const char *>(pdfPasswordPadding), 32)));

        // Object 0x030201, generation 0x0504, low-order bytes first.
        ComputeDataKey(&k, 0x030201, 0x0504);
        // Five bytes of file key, three of object number and two of generation are hashed; the
        // object key takes 10 bytes of the digest.
        const QByteArray objectMaterial = md5(material).left(5) + QByteArray::fromHex("0102030405");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.objectKey), 10), md5(objectMaterial).left(10));

        // Every string starts from a fresh state with the object key.
        QByteArray a("Author"), b("Author");
        EncryptInit(&k);
        EncryptData(&k, reinterpret_cast<unsigned char *>(a.data()), int(a.size()));
        // Without this second call the key stream would run on from the first string, and b would
        // differ from a.
        EncryptInit(&k);
        EncryptData(&k, reinterpret_cast<unsigned char *>(b.data()), int(b.size()));
        QCOMPARE(a, b);
        QCOMPARE(a, rc4(md5(objectMaterial).left(10), "Author"));
    }

    void thirtyTwoBytesTakeNoPadding()
    {
        KeyInfo k;
        std::memcpy(k.userPassword, "0123456789abcdef0123456789abcdef", 32);
        EncryptOwnerPassword(&k);
        // The password already fills the 32 bytes, so it is hashed and encrypted as it stands.
        const QByteArray pw("0123456789abcdef0123456789abcdef");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.O), 32), rc4(md5(pw).left(5), pw));
    }
};

OST_TEST(PdfSecurityTest)

#include "tst_pdfsecurity.moc"
