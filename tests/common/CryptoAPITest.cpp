/*
 * Tests the digest library at three levels: one-call digests of text, the init, update and final
 * steps on a context, and digests of files or parts of them. Known values anchor the results, and
 * the other paths are compared with them or with the one-call digest of the same bytes. A context
 * must be initialised before data is added, and the final step ends its use until the next init.
 * Failures are reported through result codes, or false for file ranges, and the tests check that
 * the caller's output string survives them.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QUuid>
#include <cstring>

#include "common/CryptoAPI.h"
#include "common/CryptoUtils.h"
#include "support/TestUtil.h"

using namespace talmaro;

namespace {

// One known answer: the algorithm, the message and its digest as lowercase hex digits. The message
// is a zero-terminated string, so it cannot contain a zero byte.
struct TCheckValue {
  int id;
  const char* text;
  const char* hex;
};

// The test values published with each standard (RFC 1319/1320/1321 test
// suites, FIPS 180-2 examples, the GOST R 34.11-94 examples and the usual
// test-parameter values, the HAVAL, Tiger and RIPEMD reference values, the
// CRC-32 check value of "123456789"), in the output forms of the library.
const TCheckValue kCheckValues[] = {
    {kDigestMD2, "", "8350e5a3e24c153df2275c9f80692773"},
    {kDigestMD2, "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
    {kDigestMD2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {kDigestMD2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
    {kDigestMD2, "abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
    {kDigestMD2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
    {kDigestMD2, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "d5976f79d83d3a0dc9806c3c66f3efd8"},
    {kDigestMD4, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {kDigestMD4, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {kDigestMD4, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {kDigestMD4, "message digest", "d9130a8164549fe818874806e1c7014b"},
    {kDigestMD4, "abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    {kDigestMD4, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
    {kDigestMD4, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536"},
    {kDigestMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {kDigestMD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {kDigestMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {kDigestMD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {kDigestMD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {kDigestMD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {kDigestMD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {kDigestCrc32Bzip2, "", "00000000"},
    {kDigestCrc32Bzip2, "abc", "73bb8c64"},
    {kDigestCrc32Bzip2, "123456789", "181989fc"},
    {kDigestCrc32, "", "00000000"},
    {kDigestCrc32, "abc", "c2412435"},
    {kDigestCrc32, "123456789", "2639f4cb"},
    {kDigestAdler32, "", "00000001"},
    {kDigestAdler32, "abc", "024d0127"},
    {kDigestAdler32, "Wikipedia", "11e60398"},
    {kDigestGost, "", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
    {kDigestGost, "abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {kDigestGost, "message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
    {kDigestGost, "This is message, length=32 bytes",
     "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
    {kDigestGost, "Suppose the original message has length = 50 bytes",
     "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
    {kDigestHAVAL128, "", "c68f39913f901f3ddf44c707357a7d70"},
    {kDigestHAVAL128, "a", "0cd40739683e15f01ca5dbceef4059f1"},
    {kDigestHAVAL128, "HAVAL", "dc1f3c893d17cc4edd9ae94af76a0af0"},
    {kDigestHAVAL128, "0123456789", "d4be2164ef387d9f4d46ea8efb180cf5"},
    {kDigestHAVAL160, "", "d353c3ae22a25401d257643836d7231a9a95f953"},
    {kDigestHAVAL160, "a", "4da08f514a7275dbc4cece4a347385983983a830"},
    {kDigestHAVAL160, "HAVAL", "8822bc6f3e694e73798920c77ce3245120dd8214"},
    {kDigestHAVAL160, "0123456789", "be68981eb3ebd3f6748b081ee5d4e1818f9ba86c"},
    {kDigestHAVAL192, "", "e9c48d7903eaf2a91c5b350151efcb175c0fc82de2289a4e"},
    {kDigestHAVAL192, "a", "b359c8835647f5697472431c142731ff6e2cddcacc4f6e08"},
    {kDigestHAVAL192, "HAVAL", "8da26ddab4317b392b22b638998fe65b0fbe4610d345cf89"},
    {kDigestHAVAL192, "0123456789", "de561f6d818a760d65bdd2823abe79cdd97e6cfa4021b0c8"},
    {kDigestHAVAL224, "", "c5aae9d47bffcaaf84a8c6e7ccacd60a0dd1932be7b1a192b9214b6d"},
    {kDigestHAVAL224, "a", "731814ba5605c59b673e4caae4ad28eeb515b3abc2b198336794e17b"},
    {kDigestHAVAL224, "HAVAL", "ad33e0596c575d7175e9f72361ca767c89e46e2609d88e719ee69aaa"},
    {kDigestHAVAL224, "0123456789", "ee345c97a58190bf0f38bf7ce890231aa5fcf9862bf8e7bebbf76789"},
    {kDigestHAVAL256, "", "4f6938531f0bc8991f62da7bbd6f7de3fad44562b8c6f4ebf146d5b4e46f7c17"},
    {kDigestHAVAL256, "a", "47c838fbb4081d9525a0ff9b1e2c05a98f625714e72db289010374e27db021d8"},
    {kDigestHAVAL256, "HAVAL", "91850c6487c9829e791fc5b58e98e372f3063256bb7d313a93f1f83b426aedcc"},
    {kDigestHAVAL256, "0123456789", "63238d99c02be18c3c5db7cce8432f51329012c228ccc17ef048a5d0fd22d4ae"},
    {kDigestHAVAL256, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "899397d96489281e9e76d5e65abab751f312e06c06c07c9c1d42abd31bb6a404"},
    {kDigestSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {kDigestSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {kDigestSHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {kDigestSHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {kDigestSHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {kDigestSHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {kDigestSHA384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da"
     "274edebfe76f65fbd51ad2f14898b95b"},
    {kDigestSHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
     "8086072ba1e7cc2358baeca134c825a7"},
    {kDigestSHA384,
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
     "fcc7c71a557e2db966c3e9fa91746039"},
    {kDigestSHA512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {kDigestSHA512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {kDigestSHA512,
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {kDigestTiger128, "", "24f0130c63ac933216166e76b1bb925f"},
    {kDigestTiger128, "abc", "f258c1e88414ab2a527ab541ffc5b8bf"},
    {kDigestTiger160, "", "24f0130c63ac933216166e76b1bb925ff373de2d"},
    {kDigestTiger160, "abc", "f258c1e88414ab2a527ab541ffc5b8bf935f7b95"},
    {kDigestTiger192, "", "24f0130c63ac933216166e76b1bb925ff373de2d49584e7a"},
    {kDigestTiger192, "abc", "f258c1e88414ab2a527ab541ffc5b8bf935f7b951c132951"},
    {kDigestTiger192, "Tiger", "9f00f599072300dd276abb38c8eb6dec37790c116f9d2bdf"},
    {kDigestTiger192, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-",
     "87fb2a9083851cf7470d2cf810e6df9eb586445034a5a386"},
    {kDigestTiger192, "ABCDEFGHIJKLMNOPQRSTUVWXYZ=abcdefghijklmnopqrstuvwxyz+0123456789",
     "467db80863ebce488df1cd1261655de957896565975f9197"},
    {kDigestRIPEMD128, "", "cdf26213a150dc3ecb610f18f6b38b46"},
    {kDigestRIPEMD128, "a", "86be7afa339d0fc7cfc785e72f578d33"},
    {kDigestRIPEMD128, "abc", "c14a12199c66e4ba84636b0f69144c77"},
    {kDigestRIPEMD128, "message digest", "9e327b3d6e523062afc1132d7df9d1b8"},
    {kDigestRIPEMD128, "abcdefghijklmnopqrstuvwxyz", "fd2aa607f71dc8f510714922b371834e"},
    {kDigestRIPEMD128, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d1e959eb179c911faea4624c60c5c702"},
    {kDigestRIPEMD128, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "3f45ef194732c2dbb2c4a2c769795fa3"},
    {kDigestRIPEMD160, "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {kDigestRIPEMD160, "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
    {kDigestRIPEMD160, "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {kDigestRIPEMD160, "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    {kDigestRIPEMD160, "abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {kDigestRIPEMD160, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "b0e20b6e3116640286ed3a87a5713079b21f5189"},
    {kDigestRIPEMD160, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
};

// Digest of Bytes fed in pieces of the given size.
QString DigestInPieces(int id, const QByteArray& bytes, qsizetype piece) {
  // Runs the full sequence of init, updates and final on a context of its own, so calls do not
  // influence one another.
  TDigestContext ctx;
  // The non-fatal check is needed because the fatal one returns without a value, which does not
  // compile in a function returning QString.
  EXPECT_EQ(DigestInit(&ctx, id), kDigestOk);
  // The piece size must be positive or the loop would not advance. The last piece is cut to what
  // is left: 14 bytes in pieces of 3 go in as 3, 3, 3, 3, 2. Empty input makes no update call, so
  // init followed directly by final must give the digest of the empty message.
  for (qsizetype pos = 0; pos < bytes.size(); pos += piece)
    EXPECT_EQ(
        DigestUpdate(&ctx, bytes.constData() + pos, static_cast<std::size_t>(std::min(piece, bytes.size() - pos))),
        kDigestOk);
  QString hex;
  EXPECT_EQ(DigestFinal(&ctx, hex), kDigestOk);
  return hex;
}

}  // namespace

// Each value is checked in one call and again in small pieces. The two CRC-32 variants print their
// lowest byte first: the usual check value cbf43926 for 123456789 appears as 2639f4cb.
TEST(CryptoAPI, PublishedCheckValues) {
  for (const TCheckValue& v : kCheckValues) {
    // Adds the algorithm and message to any failure below, as the loop would otherwise not tell
    // which entry broke.
    SCOPED_TRACE(testing::Message() << v.id << " \"" << v.text << "\"");
    QString hex;
    ASSERT_EQ(StringDigest(v.id, v.text, hex), kDigestOk);
    EXPECT_EQ(hex, QString::fromLatin1(v.hex));
    // Blocks are assembled from whatever pieces arrive.
    for (qsizetype piece : {1, 3, 7})
      EXPECT_EQ(DigestInPieces(v.id, QByteArray(v.text), piece), QString::fromLatin1(v.hex)) << "pieces of " << piece;
  }
}

TEST(CryptoAPI, MillionTimesA) {
  // Many blocks, with pieces that straddle block boundaries.
  const QByteArray a(1000000, 'a');
  const struct {
    int id;
    const char* hex;
  } cases[] = {
      {kDigestMD5, "7707d6ae4e027c70eea2a935c2296f21"},
      {kDigestSHA1, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {kDigestSHA256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {kDigestRIPEMD128, "4a7f5723f954eba1216c9d8f6320431f"},
      {kDigestRIPEMD160, "52783243c1697bdbe16d37f97f68f08325dc1528"},
      {kDigestGost, "5c00ccc2734cdd3332d3d4749576e3c1a7dbaf0e7ea74e9fa602413c90a129fa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DigestInPieces(c.id, a, 1000000), QString::fromLatin1(c.hex)) << c.id;
    // 4099 is 64 * 64 + 3, so each piece starts 3 bytes further into a 64-byte block than the one
    // before. That makes 243 full pieces and a last one of 3943 bytes.
    EXPECT_EQ(DigestInPieces(c.id, a, 4099), QString::fromLatin1(c.hex)) << c.id;
  }
}

TEST(CryptoAPI, EveryIdentifierGivesLowercaseDigitsOfItsLength) {
  // Digest lengths in hex digits, two per byte, in the order of the identifiers. The lookup by id
  // - kDigestMD2 needs the identifiers to be consecutive, so a new algorithm between the two loop
  // limits needs its entry at the same place here.
  const int digits[] = {32, 32, 32, 8, 8, 8, 64, 32, 40, 48, 56, 64, 40, 64, 96, 128, 32, 40, 48, 32, 40};
  // Messages around every block and padding boundary give distinct digests.
  for (int id = kDigestMD2; id <= kDigestRIPEMD160; ++id) {
    // Cleared for each algorithm, because a digest is compared only with that of the length before
    // it.
    QString previous;
    // Padding spills into an extra block at these lengths: from 56 bytes with 64-byte blocks and
    // an 8-byte length field, from 112 with 128-byte blocks and a 16-byte one, and from 118 for
    // HAVAL, which keeps 10 bytes at the end.
    for (int length : {0, 55, 56, 63, 64, 111, 112, 117, 118, 127, 128, 129}) {
      QString hex;
      // The view points into a temporary byte array, which lives until the call has returned;
      // storing the view in a variable first would leave it dangling.
      ASSERT_EQ(StringDigest(id, QByteArrayView(QByteArray(length, 'x')), hex), kDigestOk);
      EXPECT_EQ(hex.size(), digits[id - kDigestMD2]) << id;
      for (QChar c : hex) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
      EXPECT_NE(hex, previous) << id << " length " << length;
      previous = hex;
    }
  }
}

// The shorter Tiger digests are the same result cut to 32 and 40 of the 48 digits, so a change to
// the common computation must show in all three.
TEST(CryptoAPI, CutTigerVariantsArePrefixes) {
  QString t128, t160, t192;
  StringDigest(kDigestTiger128, "message digest", t128);
  StringDigest(kDigestTiger160, "message digest", t160);
  StringDigest(kDigestTiger192, "message digest", t192);
  EXPECT_TRUE(t192.startsWith(t160));
  EXPECT_TRUE(t160.startsWith(t128));
}

TEST(CryptoAPI, TextIsTakenAsSingleByteCharacters) {
  QString fromText, fromBytes;
  // The accented letter has to enter the digest as the single byte E9, as in the byte string
  // below. Encoded as UTF-8 it would be the two bytes C3 A9 and give another checksum.
  StringDigest(kDigestCrc32, QString::fromUtf8("caf\u00e9"), fromText);
  StringDigest(kDigestCrc32, "caf\xE9", fromBytes);
  EXPECT_EQ(fromText, fromBytes);
  // The configuration stamp: the digest of a registry-form GUID.
  QString stamp;
  // 32 digits, 4 hyphens and 2 braces make the 38 characters checked below. The GUID is new on
  // every run, so only the length of its digest can be tested, not its value.
  const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  ASSERT_EQ(guid.size(), 38);
  EXPECT_EQ(StringDigest(kDigestCrc32Bzip2, guid, stamp), kDigestOk);
  EXPECT_EQ(stamp.size(), 8);
}

TEST(CryptoAPI, ResultCodes) {
  // A marker text: if a failing call wrote to its output, the comparison with this text would show
  // it.
  QString hex = "unchanged";
  EXPECT_EQ(StringDigest(256, "abc", hex), kDigestUnknownAlgorithm);
  EXPECT_EQ(StringDigest(278, "abc", hex), kDigestUnknownAlgorithm);
  EXPECT_EQ(hex, "unchanged");

  // A null context has a result code of its own in all three steps, different from the one for a
  // context without working state.
  EXPECT_EQ(DigestInit(nullptr, kDigestMD5), kDigestNoContext);
  EXPECT_EQ(DigestUpdate(nullptr, "a", 1), kDigestNoContext);
  EXPECT_EQ(DigestFinal(nullptr, hex), kDigestNoContext);

  TDigestContext ctx;
  // A failed init leaves no working state behind. The update after it still reports the unknown
  // algorithm and not the missing state, so the caller learns the real cause.
  EXPECT_EQ(DigestInit(&ctx, 300), kDigestUnknownAlgorithm);
  EXPECT_EQ(ctx.State, nullptr);
  EXPECT_EQ(DigestUpdate(&ctx, "a", 1), kDigestUnknownAlgorithm);

  ASSERT_EQ(DigestInit(&ctx, kDigestTiger192), kDigestOk);
  // Tiger runs three passes over each block, and init records that number in the context.
  EXPECT_EQ(ctx.Passes, 3);
  ASSERT_EQ(DigestFinal(&ctx, hex), kDigestOk);
  EXPECT_EQ(hex, "24f0130c63ac933216166e76b1bb925ff373de2d49584e7a");
  // The working state is gone after the final step.
  EXPECT_EQ(ctx.State, nullptr);
  // Once final has succeeded, further updates fail until the context is initialised again.
  EXPECT_EQ(DigestUpdate(&ctx, "a", 1), kDigestNoState);
  // The marker is set again because hex now holds the Tiger digest from the successful call.
  hex = "unchanged";
  EXPECT_EQ(DigestFinal(&ctx, hex), kDigestNoState);
  EXPECT_EQ(hex, "unchanged");

  // A second init of the same context starts over.
  ASSERT_EQ(DigestInit(&ctx, kDigestMD5), kDigestOk);
  // These bytes must leave no trace: the result below is the MD5 of abc alone, although no final
  // step came between the two inits.
  DigestUpdate(&ctx, "xyz", 3);
  ASSERT_EQ(DigestInit(&ctx, kDigestMD5), kDigestOk);
  DigestUpdate(&ctx, "abc", 3);
  DigestFinal(&ctx, hex);
  EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CryptoAPI, LowerHexKeepsLeadingZeros) {
  // The first argument is the number of digits and the second the value. Short values are filled
  // with zeros on the left.
  EXPECT_EQ(LowerHex(8, 1), "00000001");
  // When the value needs more digits than asked for, the low ones remain: 0xABC in two digits is
  // bc.
  EXPECT_EQ(LowerHex(2, 0xABC), "bc");
  // Uses all 64 bits, so a conversion that passes through a 32-bit type would lose the upper half.
  EXPECT_EQ(LowerHex(16, 0xFEDCBA9876543210ULL), "fedcba9876543210");
}

TEST(CryptoAPI, FileDigests) {
  test::TempDir dir;
  QByteArray content;
  // A varied byte pattern over 100000 bytes, so skipped or repeated parts of the file change the
  // digest. The largest product, 99999 * 7919, is about 792 million and fits an int.
  for (int i = 0; i < 100000; ++i) content += static_cast<char>((i * 7919) >> 3);
  const QString path = dir.write("data.bin", content);
  const QString empty = dir.write("empty.bin", {});

  // One algorithm from each of several families, each compared with the digest of the same bytes
  // in memory.
  for (int id : {kDigestMD5, kDigestSHA512, kDigestCrc32, kDigestGost}) {
    QString fromFile, fromBytes;
    ASSERT_EQ(FileDigest(id, path, fromFile), kDigestOk);
    StringDigest(id, QByteArrayView(content), fromBytes);
    EXPECT_EQ(fromFile, fromBytes) << id;
  }
  EXPECT_EQ(FileSizeOf(path), content.size());
  // A missing file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(FileSizeOf(dir.file("missing")), -1);

  QString hex = "unchanged";
  EXPECT_EQ(FileDigest(kDigestMD5, dir.file("missing"), hex), kDigestFileNotOpened);
  // An empty file is an error with its own code, although the digest of an empty text is defined
  // and StringDigest returns it. Callers that accept empty files must handle this result.
  EXPECT_EQ(FileDigest(kDigestMD5, empty, hex), kDigestFileNotRead);
  // The path is a readable file here, so the only cause left is the unknown identifier.
  EXPECT_EQ(FileDigest(999, path, hex), kDigestUnknownAlgorithm);
  EXPECT_EQ(hex, "unchanged");
}

TEST(CryptoAPI, FileRanges) {
  test::TempDir dir;
  QByteArray content;
  // The pattern repeats every 251 bytes, a prime, so reading from an offset wrong by a power of
  // two does not meet the same bytes again: 256 bytes further on, the values are shifted by 5.
  for (int i = 0; i < 70000; ++i) content += static_cast<char>(i % 251);
  const QString path = dir.write("data.bin", content);

  TDigestContext ctx;
  DigestInit(&ctx, kDigestSHA1);
  // The end is exclusive: from 1000 up to 68000 are 67000 bytes, the length of the slice compared
  // below.
  ASSERT_TRUE(DigestFileRange(&ctx, path, 1000, 68000));
  QString fromRange, fromBytes;
  DigestFinal(&ctx, fromRange);
  StringDigest(kDigestSHA1, QByteArrayView(content).sliced(1000, 67000), fromBytes);
  EXPECT_EQ(fromRange, fromBytes);

  // Needed because the final step above has dropped the working state.
  DigestInit(&ctx, kDigestSHA1);
  // Asks for one byte more than the 70000 in the file. A range that cannot be read in full is a
  // failure, not a shorter digest.
  EXPECT_FALSE(DigestFileRange(&ctx, path, 60000, 70001)) << "the file ends first";
  EXPECT_FALSE(DigestFileRange(&ctx, dir.file("missing"), 0, 10));
  // A negative start is refused, even though the file exists and the end is valid.
  EXPECT_FALSE(DigestFileRange(&ctx, path, -1, 10));
}

// A read that fails in the middle of a range is a failure, not the end of
// the data: the process's own memory read through /proc/self/mem, where a
// readable page is followed by an unmapped one, fails after the first page.
TEST(CryptoAPI, ReadErrorInTheMiddleIsReported) {
  const long page = sysconf(_SC_PAGESIZE);
  // Two pages are mapped together so that the page after the first is known to be ours and can be
  // removed below.
  void* map =
      mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not a null pointer.
  ASSERT_NE(map, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(map);
  for (long i = 0; i < page; ++i) bytes[i] = static_cast<unsigned char>(i * 13);
  // Leaves a hole directly behind the first page, where reads through the file have to fail.
  ASSERT_EQ(munmap(bytes + page, static_cast<std::size_t>(page)), 0);
  // In /proc/self/mem the file offset is the virtual address, so the address of the page serves as
  // the start of the range.
  const auto start = static_cast<qint64>(reinterpret_cast<quintptr>(bytes));

  {
    // Finds out whether the file can be opened at all, so that a system without access skips the
    // test instead of failing it. The inner block closes the probe before the digest opens the
    // file itself.
    QFile probe("/proc/self/mem");
    if (!probe.open(QIODevice::ReadOnly)) {
      // The page has to be released here, because GTEST_SKIP returns from the test and the munmap
      // at the end is not reached.
      munmap(bytes, static_cast<std::size_t>(page));
      GTEST_SKIP() << "no access to /proc/self/mem";
    }
  }
  TDigestContext ctx;
  DigestInit(&ctx, kDigestMD5);
  // Control case: a range that ends exactly at the page limit succeeds, so the failure below comes
  // from the hole and not from this kind of file.
  EXPECT_TRUE(DigestFileRange(&ctx, "/proc/self/mem", start, start + page));
  QString fromMemory, expected;
  DigestFinal(&ctx, fromMemory);
  StringDigest(kDigestMD5, QByteArrayView(reinterpret_cast<const char*>(bytes), page), expected);
  EXPECT_EQ(fromMemory, expected);

  DigestInit(&ctx, kDigestMD5);
  // The first page reads well and the second does not. Taking the failed read for the end of the
  // data would yield a digest of half the range without any sign of it.
  EXPECT_FALSE(DigestFileRange(&ctx, "/proc/self/mem", start, start + 2 * page));
  // Only the first page is still mapped, and it must stay so until the last read is done.
  munmap(bytes, static_cast<std::size_t>(page));
}
