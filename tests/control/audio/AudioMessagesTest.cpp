// The audio-server messages: the tagged encoding, every class written and
// read back, the texts, and messages cut short or of a wrong tag.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "control/audio/AudioMessages.h"
#include "control/audio/SharePeerProcess.h"

namespace talmaro {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(AudioMessages, HeaderAndIntegerEncoding) {
  TTransmission_ID_Channel m;
  m.ClientId = 1050;
  // 1050 is 041A in hex and is stored low byte first after tag 03. It takes one byte more than a
  // zero, so the header has 11 bytes here instead of 10.
  m.Channel = 0;
  // The documented header: 02 00, 03 1A 04, 02 00, 02 00, 06 00.
  EXPECT_EQ(m.Save().left(11), Hex("0200031a04020002000600"));

  struct Case {
    qint64 value;
    const char* bytes;
  };
  // The writer picks the shortest form that holds the signed value: tag 02 for one byte, 03 for
  // two, 04 for four and 13 for eight, low byte first. 128 already needs two bytes, as the single
  // byte 80 means -128.
  const Case integers[] = {
      {0, "0200"},
      {127, "027f"},
      {-128, "0280"},
      {128, "038000"},
      {-32768, "030080"},
      {32767, "03ff7f"},
      {32768, "0400800000"},
      {-2147483648LL, "0400000080"},
      {2147483647, "04ffffff7f"},
      {2147483648LL, "130000008000000000"},
      {-2147483649LL, "13ffffff7fffffffff"},
  };
  for (const Case& c : integers) {
    TCommWriter w;
    w.Integer64(c.value);
    EXPECT_EQ(w.Bytes().toHex(), QByteArray(c.bytes)) << c.value;
  }
  // A window handle of 2^31 or more as OriginClientId takes tag 19, and such
  // a header stops the reading at once.
  m.OriginClientId = 2147483648u;
  const QByteArray big = m.Save();
  EXPECT_EQ(big.left(9), Hex("130000008000000000"));
  TTransmission_ID_Channel back;
  // A marker value: still finding 77 after the failed load shows that the reading never got as far
  // as the body.
  back.Channel = 77;
  QString why;
  EXPECT_FALSE(back.LoadFromStream(big, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(back.Channel, 77);
}

TEST(AudioMessages, StringEncoding) {
  struct Case {
    QString text;
    QByteArray bytes;
  };
  const QString accented = QStringLiteral("Ger\u00e4t");
  // Tag 06 has a one-byte length, enough for 255 characters. At 256 the tag becomes 0c with a
  // four-byte length. Text outside ASCII takes tag 14 with UTF-8, where the length counts bytes:
  // five characters here, but six bytes because the accented letter takes two.
  const Case cases[] = {
      {QString(), Hex("0600")},
      {QStringLiteral("Default L"), Hex("06") + QByteArray(1, 9) + "Default L"},
      {QString(255, QLatin1Char('a')), Hex("06ff") + QByteArray(255, 'a')},
      {QString(256, QLatin1Char('a')), Hex("0c00010000") + QByteArray(256, 'a')},
      {accented, Hex("1406000000") + accented.toUtf8()},
  };
  for (const Case& c : cases) {
    TCommWriter w;
    w.String(c.text);
    EXPECT_EQ(w.Bytes(), c.bytes) << c.text.toStdString();
    TCommReader r(w.Bytes());
    QString back;
    ASSERT_TRUE(r.String(&back));
    EXPECT_EQ(back, c.text);
  }
  // UTF-16 strings are read though never written.
  TCommReader wide(Hex("12020000004100e900"));
  // The length 2 counts 16-bit units, not bytes: 41 00 is A and e9 00 is the accented e.
  QString text;
  ASSERT_TRUE(wide.String(&text));
  EXPECT_EQ(text, QStringLiteral("A\u00e9"));
  // Booleans: true only for tag 9.
  for (const auto& [bytes, expected] : {std::pair{Hex("09"), true}, {Hex("08"), false}, {Hex("02"), false}}) {
    TCommReader r(bytes);
    // Starts as the opposite of the expected value, so a reader that returned true without setting
    // it would be caught.
    bool b = !expected;
    ASSERT_TRUE(r.Boolean(&b));
    EXPECT_EQ(b, expected);
  }
}

TEST(AudioMessages, EveryClassRoundTripsAndReadsItsText) {
  // The numbers all differ, so two fields swapped in writing, reading or the text would show up.
  auto params = std::make_unique<TTransmission_Channel_Params>();
  params->Channel = 3;
  params->LocalInterface = QStringLiteral("10.20.1.5");
  params->LocalPort = 40000;
  params->Codec = QStringLiteral("G.722-64k");
  params->Payload = 126;
  params->PacketTime = 20;
  params->JitterMin = 40;
  params->JitterMax = 250;
  params->SoundDeviceIN = QStringLiteral("Default");
  params->SoundDeviceOUT = QStringLiteral("Default LS");
  params->SoundCardBufferDepth = 26;
  params->OutputVolume = 65535;
  params->ChannelIndex = 2;
  params->ClientId = 123456;
  params->ErrorCode = 5;
  params->ErrorText = QStringLiteral("busy");
  auto connection = std::make_unique<TTransmission_Channel_Connection>();
  connection->Channel = 1;
  connection->RemotePeer = QStringLiteral("rtp:10.0.0.9:5004");
  connection->Direction = 2;
  auto volume = std::make_unique<TTransmission_Device_Volume>();
  volume->Device = QStringLiteral("Default");
  volume->Volume = -1;
  auto packets = std::make_unique<TTransmission_Packets_Channel>();
  packets->Channel = 4;
  packets->Packets = 99999;
  auto connected = std::make_unique<TTransmission_Channel_IsConnected>();
  connected->Channel = 2;
  connected->Connected = true;
  auto lastError = std::make_unique<TTransmission_Last_Error>();
  lastError->LastError = 17;
  auto list = std::make_unique<TTransmissionLibraryStringListValues>();
  list->Values = QStringList{QStringLiteral("G.722-64k"), QStringLiteral("Linear-16-Mono-16kHz")};
  auto id = std::make_unique<TTransmission_ID_Channel>();
  id->Channel = -1;

  struct Case {
    // Only borrowed: the unique_ptr variables above own the messages and have to live as long as
    // the table. make builds an empty object of the same class to read into.
    TComm* sent;
    std::function<std::unique_ptr<TComm>()> make;
    QString text;
  };
  const Case cases[] = {
      {params.get(), [] { return std::make_unique<TTransmission_Channel_Params>(); },
       QStringLiteral(
           " Channel = 3\r LocalInterface = 10.20.1.5\r LocalPort = 40000\r Codec = G.722-64k\r Payload = "
           "126\r PacketTime = 20\r JitterMin = 40\r JitterMax = 250\r SoundDeviceIN = Default\r "
           "SoundDeviceOUT = Default LS\r SoundCardBufferDepth = 26\r OutputVolume = 65535\r ChannelIndex = 2")},
      {connection.get(), [] { return std::make_unique<TTransmission_Channel_Connection>(); },
       QStringLiteral(" Channel = 1\r RemotePeer = rtp:10.0.0.9:5004\r Direction = 2")},
      {volume.get(), [] { return std::make_unique<TTransmission_Device_Volume>(); },
       QStringLiteral("Device = Default, Volume = -1")},
      {packets.get(), [] { return std::make_unique<TTransmission_Packets_Channel>(); },
       QStringLiteral("Channel = 4, Packets = 99999")},
      {connected.get(), [] { return std::make_unique<TTransmission_Channel_IsConnected>(); },
       QStringLiteral("Channel = 2 Connection = ON")},
      {lastError.get(), [] { return std::make_unique<TTransmission_Last_Error>(); }, QStringLiteral("17")},
      {list.get(), [] { return std::make_unique<TTransmissionLibraryStringListValues>(); },
       QStringLiteral("G.722-64k\r\nLinear-16-Mono-16kHz\r\n")},
      {id.get(), [] { return std::make_unique<TTransmission_ID_Channel>(); }, QStringLiteral("Channel = -1")},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = c.sent->Save();
    std::unique_ptr<TComm> back = c.make();
    ASSERT_TRUE(back->LoadFromStream(bytes)) << c.text.toStdString();
    // Saving the loaded copy again also covers the fields that the text leaves out, such as the
    // error code and error text of the first message.
    EXPECT_EQ(back->Save(), bytes) << c.text.toStdString();
    EXPECT_EQ(back->ToText(), c.text);
    EXPECT_EQ(back->ClientId, c.sent->ClientId);
    // Every message cut short is refused.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
      // A fresh object for each length, so nothing from an earlier partial read can help a later
      // one. The lengths run from 0 to one byte short of the whole message.
      std::unique_ptr<TComm> part = c.make();
      EXPECT_FALSE(part->LoadFromStream(bytes.left(cut))) << c.text.toStdString() << " cut at " << cut;
    }
  }
  // Set by the error code 5 given above.
  EXPECT_TRUE(params->HasError());
  EXPECT_FALSE(lastError->HasError());  // its code is the server's last error, not a failure

  // An empty list is the two bytes 1 0 after the header.
  TTransmissionLibraryStringListValues empty;
  // The default header is ten bytes: four zero integers and an empty string of two bytes each. The
  // 1 opens the list and the 0 ends it.
  EXPECT_EQ(empty.Save().mid(10), Hex("0100"));
  // A packet count beyond 32 bits is written but stops the reading.
  packets->Packets = 5000000000LL;
  // 5000000000 is above 2147483647, so it is written with the eight-byte tag 13, which the reader
  // of this message refuses.
  TTransmission_Packets_Channel tooMany;
  EXPECT_FALSE(tooMany.LoadFromStream(packets->Save()));
  // Connected reads false for any tag but 9.
  QByteArray off = connected->Save();
  // Connected is the last field and consists of its tag alone, so changing the last byte turns 09
  // into 02.
  off[off.size() - 1] = 2;
  TTransmission_Channel_IsConnected c;
  // Tag 02 normally has a value byte after it, and none follows here. The load still succeeds
  // because a boolean takes up just the tag.
  ASSERT_TRUE(c.LoadFromStream(off));
  EXPECT_FALSE(c.Connected);
}

// Loading fills the fields one after another and stops at the first that does not fit. Fields
// already read keep their new values, and the later ones keep what they held before.
TEST(AudioMessages, WrongTagsAreRefusedLeavingTheRestAsItWas) {
  TTransmission_Device_Volume v;
  v.Device = QStringLiteral("old");
  v.Volume = 5;
  // Header fine, the device is an integer instead of a string.
  QString why;
  // The second integer, 02 07, is the client id and ends up as 7. The header closes with 06 00,
  // and then 02 07 stands where the string tag of the device should be.
  EXPECT_FALSE(v.LoadFromStream(Hex("020002070200020006000207"), &why));
  EXPECT_TRUE(why.contains(QLatin1String("body"))) << why.toStdString();
  EXPECT_EQ(v.ClientId, 7);
  EXPECT_EQ(v.Device, QStringLiteral("old"));
  EXPECT_EQ(v.Volume, 5);
  // A string whose length runs past the end.
  EXPECT_FALSE(v.LoadFromStream(Hex("0200020002000200060014ff000000")));
  EXPECT_FALSE(v.LoadFromStream(QByteArray()));
  TTransmissionLibraryStringListValues list;
  // 01 opens the list and 06 01 61 is the entry a, but the closing 00 is missing, so the list
  // counts as cut short.
  EXPECT_FALSE(list.LoadFromStream(Hex("0200020002000200060001060161")));  // no end of list
}

}  // namespace
}  // namespace talmaro
