/*
 * Checks the purge of scheduler.dat, which drops deleted, ownerless and outdated records and
 * renumbers the rest, and the byte file class THWFile. Tests describe records as Rec values, which
 * Bytes and File turn into file content; Purged builds the expected result from the same records
 * and the indexes that should survive. The fixture gives each test its own folder, where Put
 * writes the input, Purge runs the code, and Get and Entries show what is left. A refused purge
 * must report a reason and leave the file unchanged.
 */
#include "setup/config/SchedulerDat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <optional>
#include <vector>

#include "support/LogCapture.h"

namespace talmaro {
namespace {

using Date = std::array<quint8, 6>;  // day, month, year - 2000, hour, minute, second

// The default date of a record: 1 March 2026, 10:00:00. It equals the limit tenOClock used further
// down.
constexpr Date kMarch = {1, 3, 26, 10, 0, 0};

// One record; mark fills the further fields and the tail so that each
// record's carried-over bytes are its own.
struct Rec {
  // Hi and Lo hold the record's number as two hex digits, one per byte, so a live number uses 0 to
  // 15 in both. 255 in both marks a deleted record.
  quint8 Hi = 0;
  quint8 Lo = 0;
  // The id of the owning schedule. 0 means no owner to look up: such a record stays whatever the
  // owner list says.
  quint16 Owner = 0;
  Date When = kMarch;
  // Length of the variable part behind the 22-byte head, 0 to 255.
  quint8 Tail = 3;
  quint8 Mark = 0;
};

// The helpers use different tail lengths (2, 1, 0 or a chosen one), so a purge that assumed a
// fixed record size would lose its place in a mixed file.
Rec Deleted(quint8 mark) { return {0xFF, 0xFF, 0, kMarch, 2, mark}; }
Rec Owned(quint16 owner, quint8 mark) { return {0, 0, owner, kMarch, 1, mark}; }
Rec Dated(const Date& when, quint8 mark) { return {0, 0, 0, when, 0, mark}; }
Rec Tailed(quint8 tail, quint8 mark) { return {0, 0, 0, kMarch, tail, mark}; }

// Lays out a record: 2 number bytes, 2 owner bytes with the high one first, 6 date bytes, 11
// further bytes and the tail length at offset 21, then the tail. Owned(12, 1) gives 22 + 1 = 23
// bytes, with 00 0c as its owner.
QByteArray Bytes(const Rec& r) {
  QByteArray b;
  b.append(char(r.Hi)).append(char(r.Lo));
  b.append(char(r.Owner >> 8)).append(char(r.Owner & 0xFF));
  for (quint8 v : r.When) b.append(char(v));
  for (int i = 0; i < 11; ++i) b.append(char(r.Mark + i));
  b.append(char(r.Tail));
  // The tail pattern differs from that of the further bytes: mark 1 gives 01, 02, 03 and so on
  // there, but 81, 80, 83 here.
  for (int i = 0; i < r.Tail; ++i) b.append(char(r.Mark ^ (0x80 + i)));
  return b;
}

QByteArray File(const std::vector<Rec>& records) {
  QByteArray b;
  for (const Rec& r : records) b += Bytes(r);
  return b;
}

// The bytes a purge leaves: the kept records in order, numbered from 0.
QByteArray Purged(const std::vector<Rec>& records, const std::vector<int>& kept) {
  QByteArray b;
  int number = 0;
  for (int i : kept) {
    // Works on a copy, since the caller's records also describe the input. Just the two number
    // bytes change, so owner, date, further bytes and tail must come through the purge untouched.
    Rec r = records[std::size_t(i)];
    r.Hi = quint8((number >> 4) & 0x0F);
    r.Lo = quint8(number & 0x0F);
    ++number;
    b += Bytes(r);
  }
  return b;
}

class SchedulerDat : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
  // A failed ASSERT here ends Put alone; the calling test runs on with whatever file is there.
  void Put(const QString& name, const QByteArray& bytes) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // A file that cannot be opened reads as empty, so tests also check Entries to tell an empty
  // scheduler.dat from none at all.
  QByteArray Get(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Lists hidden entries and folders too, so a leftover temporary cannot go unnoticed.
  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }
  // A null owners pointer means there is no owner list, and a default limit is an invalid
  // QDateTime, which switches the age check off.
  bool Purge(const QStringList* owners, const QDateTime& limit = {}, QString* error = nullptr) const {
    return PurgeSchedulerDat(dir_.path(), owners, limit, error);
  }
  // A refused purge: false with a reason and a warning, the file byte for byte as it was, no "scheduler.~".
  void ExpectLeftAsItWas(const QByteArray& before, const QStringList* owners = nullptr) const {
    test::LogCapture log;
    QString error;
    EXPECT_FALSE(Purge(owners, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Get(QStringLiteral("scheduler.dat")), before);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("scheduler.dat")});
    EXPECT_FALSE(test::LogCapture::Warnings("talmaro.config").isEmpty());
  }

  QTemporaryDir dir_;
};

struct PurgeCase {
  const char* Name;
  std::vector<Rec> Records;
  std::optional<QStringList> Owners;  // nullopt: no owner list at all
  QDateTime Limit;
  // Indexes into Records, in file order; a survivor's place in this list is also its new number.
  std::vector<int> Kept;
};

TEST_F(SchedulerDat, KeepsAndRenumbersTheRecordsThatStillBelong) {
  const QDateTime tenOClock(QDate(2026, 3, 1), QTime(10, 0));
  // An empty owner list and no list act alike here: owner 0 stays and other owners go. Owners
  // match as exact decimal text, so 012 does not match 12. A record dated exactly at the limit
  // stays, one a second older goes. An impossible date such as 31 February counts as older than
  // any limit, yet is kept when there is no limit.
  const std::vector<PurgeCase> cases = {
      {"the second of three deleted", {Owned(0, 1), Deleted(2), Owned(0, 3)}, std::nullopt, {}, {0, 2}},
      {"the old numbers do not matter", {{9, 9, 0, kMarch, 1, 1}, {0, 0, 0, kMarch, 1, 2}}, QStringList{}, {}, {0, 1}},
      {"only 255,255 marks a deleted record",
       {{0xFF, 0, 0, kMarch, 1, 1}, {0, 0xFF, 0, kMarch, 1, 2}, Deleted(3)},
       std::nullopt,
       {},
       {0, 1}},
      {"owner 12 in the owners", {Owned(12, 1)}, QStringList{"7", "12"}, {}, {0}},
      {"owner 12 not in the owners", {Owned(12, 1)}, QStringList{"7", "13"}, {}, {}},
      {"owner 12 without an owner list", {Owned(12, 1), Owned(0, 2)}, std::nullopt, {}, {1}},
      {"an owner's text matches exactly", {Owned(12, 1)}, QStringList{"012", " 12", "+12"}, {}, {}},
      {"owner 0 kept with an empty list", {Owned(0, 1)}, QStringList{}, {}, {0}},
      {"the owner is big-endian", {Owned(0x0102, 1), Owned(0x0201, 2)}, QStringList{"258"}, {}, {0}},
      {"the highest owner", {Owned(0xFFFF, 1)}, QStringList{"65535"}, {}, {0}},
      {"a tail of length 0 is a 22-byte record",
       {Tailed(0, 1), Tailed(0, 2), Deleted(3), Tailed(0, 4)},
       {},
       {},
       {0, 1, 3}},
      {"the longest tail", {Tailed(255, 1), Deleted(2), Tailed(255, 3)}, std::nullopt, {}, {0, 2}},
      {"an impossible date with no limit",
       {Dated({31, 2, 26, 10, 0, 0}, 1), Dated({1, 13, 26, 0, 0, 0}, 2), Dated({1, 3, 26, 24, 0, 0}, 3),
        Dated({0, 0, 0, 0, 0, 0}, 4)},
       std::nullopt,
       {},
       {0, 1, 2, 3}},
      {"an impossible date is older than any limit",
       {Dated({31, 2, 26, 10, 0, 0}, 1), Dated({1, 3, 26, 10, 0, 60}, 2), Dated({1, 3, 26, 10, 0, 0}, 3)},
       std::nullopt,
       QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
       {2}},
      {"the limit drops older records",
       {Dated({1, 3, 26, 9, 59, 59}, 1), Dated({1, 3, 26, 10, 0, 0}, 2), Dated({28, 2, 26, 23, 0, 0}, 3),
        Dated({2, 3, 26, 0, 0, 0}, 4), Dated({1, 1, 27, 0, 0, 0}, 5)},
       std::nullopt,
       tenOClock,
       {1, 3, 4}},
      {"a limit in UTC compares by its wall clock",
       {Dated({1, 3, 26, 9, 59, 59}, 1), Dated({1, 3, 26, 10, 0, 0}, 2)},
       std::nullopt,
       QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC),
       {1}},
      {"an empty file", {}, std::nullopt, {}, {}},
      {"nothing survives", {Deleted(1), Owned(5, 2)}, QStringList{"6"}, {}, {}},
  };
  for (const PurgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Put(QStringLiteral("scheduler.dat"), File(c.Records));
    QString error;
    EXPECT_TRUE(Purge(c.Owners ? &*c.Owners : nullptr, c.Limit, &error)) << error.toStdString();
    // Compared as hex text so that a failure shows readable bytes.
    EXPECT_EQ(Get(QStringLiteral("scheduler.dat")).toHex(' '), Purged(c.Records, c.Kept).toHex(' '));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("scheduler.dat")});
  }
}

TEST_F(SchedulerDat, NumbersAreTwoHexDigitsUpTo256Records) {
  // A deleted record between survivors takes no number.
  std::vector<Rec> records;
  std::vector<int> kept;
  for (int i = 0; i < 256; ++i) {
    // The index is noted before a deleted record may follow, so kept skips those extra entries:
    // after the one behind i = 0, survivor 1 sits at index 2.
    kept.push_back(int(records.size()));
    records.push_back(Owned(0, quint8(i)));
    if (i % 50 == 0) records.push_back(Deleted(quint8(i)));
  }
  Put(QStringLiteral("scheduler.dat"), File(records));
  test::LogCapture log;
  ASSERT_TRUE(Purge(nullptr));
  // 256 survivors use the numbers 0 to 255 once each, which is the most two hex digits can hold,
  // so no warning is due yet.
  EXPECT_TRUE(test::LogCapture::Warnings("talmaro.config").isEmpty());  // no number repeats
  const QByteArray after = Get(QStringLiteral("scheduler.dat"));
  ASSERT_EQ(after, Purged(records, kept));
  // Survivors here share a tail length of 1, so each takes 23 bytes and the n-th starts at (n - 1)
  // * 23.
  const qsizetype size = Bytes(Owned(0, 0)).size();
  // Survivor 21 has number 20, hex 14, stored as the bytes 1 and 4.
  for (const auto& [survivor, hi, lo] : std::vector<std::array<int, 3>>{{1, 0, 0}, {21, 1, 4}, {256, 15, 15}}) {
    SCOPED_TRACE(survivor);
    EXPECT_EQ(quint8(after[(survivor - 1) * size]), hi);
    EXPECT_EQ(quint8(after[(survivor - 1) * size + 1]), lo);
  }
}

TEST_F(SchedulerDat, MoreThan256SurvivorsArePurgedAndTheirNumbersWrap) {
  std::vector<Rec> records;
  for (int i = 0; i < 300; ++i) records.push_back(i % 2 ? Owned(7, quint8(i)) : Owned(0, quint8(i)));
  records.insert(records.begin() + 10, Deleted(1));
  // Inserted after the one at 10, so that both indexes hold in the final list; the reverse order
  // would shift this record to 201.
  records.insert(records.begin() + 200, Owned(9, 2));
  Put(QStringLiteral("scheduler.dat"), File(records));
  // 150 records of schedule 0 and 150 of schedule 7: with 7 among the owners
  // 300 survive, the deleted one and that of schedule 9 go all the same.
  std::vector<int> kept;
  for (int i = 0; i < int(records.size()); ++i)
    if (i != 10 && i != 200) kept.push_back(i);
  const QStringList seven{QStringLiteral("7")};
  test::LogCapture log;
  ASSERT_TRUE(Purge(&seven));
  const QByteArray after = Get(QStringLiteral("scheduler.dat"));
  ASSERT_EQ(after, Purged(records, kept));
  const qsizetype size = Bytes(Owned(0, 0)).size();
  // Numbers wrap after 255: survivor 257 has number 256 and gets 0, 0 again; survivor 278 has 277,
  // and 277 - 256 = 21 is hex 15, so 1, 5.
  for (const auto& [survivor, hi, lo] : std::vector<std::array<int, 3>>{{256, 15, 15}, {257, 0, 0}, {278, 1, 5}}) {
    SCOPED_TRACE(survivor);
    EXPECT_EQ(quint8(after[(survivor - 1) * size]), hi);
    EXPECT_EQ(quint8(after[(survivor - 1) * size + 1]), lo);
  }
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("scheduler.dat")});
  // Repeated numbers are worth a warning, but the purge still succeeds.
  EXPECT_FALSE(test::LogCapture::Warnings("talmaro.config").isEmpty());
}

TEST_F(SchedulerDat, CutShortOrGarbledFilesAreLeftAsTheyWere) {
  // Two whole records of 23 and 27 bytes. Cases that append to them show that valid records ahead
  // of the damage are not purged either.
  const QByteArray whole = File({Owned(0, 1), Tailed(5, 2)});
  const struct {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {
      {"one byte", QByteArray(1, '\0')},
      {"a head cut short", whole + QByteArray(21, '\0')},
      {"a tail cut short", whole.left(whole.size() - 1)},
      {"a deleted record cut short", whole + Bytes(Deleted(3)).left(23)},
      {"a tail length past the end", QByteArray(21, '\0') + char(200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Put(QStringLiteral("scheduler.dat"), c.Bytes);
    ExpectLeftAsItWas(c.Bytes);
  }
}

TEST_F(SchedulerDat, GarbageGivesWholeRecordsOrNoChange) {
  // The fixed seed makes every run use the same bytes, so a failing round can be repeated.
  QRandomGenerator random(20261215);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    QByteArray garbage(random.bounded(0, 600), '\0');
    for (char& c : garbage) c = char(random.bounded(256));
    // Every other round frames whole records: small tails, owners 0 to 2, cut at a record's end.
    if (round % 2) {
      qsizetype end = 0;
      // Walks record by record and overwrites the owner and tail length. With 46 bytes and a first
      // tail of 3, the record ends at 25; a further head would need 47, so the loop stops and 25
      // bytes remain.
      for (qsizetype at = 0; at + 22 <= garbage.size(); at = end) {
        garbage[at + 2] = 0;
        // The cast comes before the remainder because char may be signed, and a negative value
        // would give a negative remainder.
        garbage[at + 3] = char(quint8(garbage[at + 3]) % 3);
        garbage[at + 21] = char(quint8(garbage[at + 21]) % 4);
        end = at + 22 + garbage[at + 21];
        // The tail would run past the data, so this record is given up and the cut falls at its
        // start.
        if (end > garbage.size()) end = at;
        if (end == at) break;
      }
      garbage.truncate(end);
    }
    Put(QStringLiteral("scheduler.dat"), garbage);
    QString error;
    const QStringList owners{QStringLiteral("1")};
    // Either outcome is allowed: a refusal must leave the bytes alone, a success must leave whole
    // records numbered from 0, with owner 0 or 1.
    if (!Purge(&owners, {}, &error)) {
      EXPECT_FALSE(error.isEmpty());
      EXPECT_EQ(Get(QStringLiteral("scheduler.dat")), garbage);
    } else {
      const QByteArray after = Get(QStringLiteral("scheduler.dat"));
      qsizetype at = 0;
      for (int number = 0; at < after.size(); ++number) {
        // Stops the test before the head bytes below are read out of range.
        ASSERT_GE(after.size() - at, 22);
        // At most 599 / 22 = 27 records fit, so the number stays below 256 and needs no wrapping
        // here.
        EXPECT_EQ(quint8(after[at]), number >> 4);
        EXPECT_EQ(quint8(after[at + 1]), number & 0x0F);
        const int owner = quint8(after[at + 2]) << 8 | quint8(after[at + 3]);
        EXPECT_TRUE(owner == 0 || owner == 1) << owner;
        at += 22 + quint8(after[at + 21]);
      }
      // A last tail length reaching past the end would carry the position beyond the size and fail
      // here.
      EXPECT_EQ(at, after.size());
    }
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("scheduler.dat")});
  }
}

TEST_F(SchedulerDat, WithoutSchedulerDatOnlyAStaleTemporaryGoes) {
  Put(QStringLiteral("scheduler.~"), QByteArray("stale"));
  Put(QStringLiteral("alarms.dat"), QByteArray("kept"));
  QString error;
  // With no scheduler.dat there is nothing to purge, which counts as success. The stale temporary
  // still goes, and other files stay.
  EXPECT_TRUE(Purge(nullptr, {}, &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("alarms.dat")});
  EXPECT_EQ(Get(QStringLiteral("alarms.dat")), QByteArray("kept"));

  // A folder that does not exist is no error either.
  EXPECT_TRUE(PurgeSchedulerDat(Path(QStringLiteral("absent")), nullptr, {}));
}

TEST_F(SchedulerDat, AStaleTemporaryIsReplacedByTheFreshOne) {
  const std::vector<Rec> records = {Deleted(1), Owned(0, 2)};
  Put(QStringLiteral("scheduler.dat"), File(records));
  // Longer than the 23 bytes the purge will write, so reusing the file without truncating it would
  // leave x bytes behind the record.
  Put(QStringLiteral("scheduler.~"), QByteArray(500, 'x'));
  ASSERT_TRUE(Purge(nullptr));
  EXPECT_EQ(Get(QStringLiteral("scheduler.dat")), Purged(records, {1}));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("scheduler.dat")});
}

TEST_F(SchedulerDat, ATemporaryThatCannotBeRemovedLeavesTheFileAsItWas) {
  const QByteArray before = File({Deleted(1), Owned(0, 2)});
  Put(QStringLiteral("scheduler.dat"), before);
  // A folder with content under the temporary's name can neither be removed as a file nor opened
  // for writing. It stays after the refusal, so ExpectLeftAsItWas, which allows scheduler.dat
  // alone, does not fit here.
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("scheduler.~/inside")));
  test::LogCapture log;
  QString error;
  EXPECT_FALSE(Purge(nullptr, {}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("scheduler.~"))) << error.toStdString();
  EXPECT_EQ(Get(QStringLiteral("scheduler.dat")), before);
  EXPECT_FALSE(test::LogCapture::Warnings("talmaro.config").isEmpty());
}

TEST_F(SchedulerDat, ReplacingKeepsAWholeFileUnderTheName) {
  // A reader holding the old file open still reads the old bytes to the end;
  // a new open finds the purged file whole.
  const std::vector<Rec> records = {Owned(0, 1), Deleted(2), Owned(0, 3)};
  const QByteArray before = File(records);
  Put(QStringLiteral("scheduler.dat"), before);
  QFile reader(Path(QStringLiteral("scheduler.dat")));
  // Nothing is read before the purge, so the reader has no buffered bytes. This relies on POSIX
  // behaviour, where an open file outlives the replacement of its name; rewriting it in place
  // would show the reader new bytes.
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Purge(nullptr));
  EXPECT_EQ(reader.readAll(), before);
  EXPECT_EQ(Get(QStringLiteral("scheduler.dat")), Purged(records, {0, 2}));
}

TEST(THWFile, ReadsYieldZeroAtTheEnd) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("bytes"));
  {
    // The inner block closes the file, so its bytes are on disk before it is opened again.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("12 34 56"));
  }
  THWFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.ReadWord(), 0x1234);
  // Words are read high byte first, so the last byte 56 becomes the high half and a zero fills the
  // low one.
  EXPECT_EQ(f.ReadWord(), 0x5600);  // the low byte lies past the end
  EXPECT_EQ(f.ReadByte(), 0);
  EXPECT_EQ(f.ReadWord(), 0);
  // Reads past the end do not move the position: it stays at 3, the file's size.
  EXPECT_EQ(f.pos(), 3);
  ASSERT_TRUE(f.seek(2));
  EXPECT_EQ(f.ReadByte(), 0x56);
  EXPECT_TRUE(f.atEnd());
}

TEST(THWFile, WritesBytesAndDigits) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("bytes"));
  {
    THWFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // WriteDigits writes two bytes, one per hex digit: A7 becomes 0a 07. WriteByte below writes
    // the value as a single byte.
    for (quint8 v : {0x00, 0x14, 0xA7, 0xFF}) EXPECT_TRUE(f.WriteDigits(v));
    EXPECT_TRUE(f.WriteByte(0xFF));
    EXPECT_TRUE(f.WriteByte(0x00));
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toHex(' '), QByteArray("00 00 01 04 0a 07 0f 0f ff 00"));

  THWFile readOnly(path);
  ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
  // On a file opened for reading, both writers report failure through their return value.
  EXPECT_FALSE(readOnly.WriteByte(1));
  EXPECT_FALSE(readOnly.WriteDigits(1));
}

}  // namespace
}  // namespace talmaro
