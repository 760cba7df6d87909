// The blocks of the shared-memory channel on a plain buffer: the write
// contracts, the growth and shrinking rule, items and damaged headers.

#include <gtest/gtest.h>

#include <QtEndian>
#include <vector>

#include "control/audio/PBShareManager.h"

namespace talmaro {
namespace {

// A view of one block with room to grow: the resize request rebinds the
// block to a new capacity in the same buffer.
struct BlockFixture {
  // Both blocks share the one lock and the one scratch buffer. They take references, so the order
  // of the members matters: lock, scratch and view are declared before data and list, and
  // therefore outlive them on destruction.
  explicit BlockFixture(int capacity, int allocBy = 4096) : data(lock, scratch, allocBy), list(lock, scratch, 16384) {
    // Filled once, before the first Bind, and never resized afterwards, because the blocks keep
    // working on the pointer they were bound to.
    view.assign(1 << 20, 0);
    data.Bind(view.data(), static_cast<qint64>(view.size()), 0, capacity);
    data.OnDataChange = [this](int index, TMultiOperation op, bool resized) {
      reports.push_back({index, op, resized});
    };
    // Plays the part of the channel when a block asks for another capacity. It rebinds at the same
    // offset 0 of the same buffer, so of the saved bytes only the length is used: the size is set
    // again, cut to the new capacity if it was larger.
    data.OnRequestResizeShare = [this](TPBSingleShareManager* block, int c) {
      requested.push_back(c);
      const QByteArray keep = block->Stream().Bytes();
      block->Bind(view.data(), static_cast<qint64>(view.size()), 0, c);
      block->Stream().SetSize(static_cast<int>(qMin<qsizetype>(keep.size(), c)));
    };
    // A QBuffer takes no data until it is opened, and the write handlers put their bytes into this
    // one.
    scratch.open(QIODevice::ReadWrite);
  }
  struct Report {
    int index;
    TMultiOperation op;
    bool resized;
  };
  TNoShareLock lock;
  QBuffer scratch;
  std::vector<uint8_t> view;
  TPBSingleShareManager data;
  TPBShareInfoManager list;
  std::vector<Report> reports;
  std::vector<int> requested;
};

TEST(ShareBlock, WriteAllByStreamOrWriterAndItsContracts) {
  BlockFixture f(4096);
  int extra = 3;
  // The third argument is a reference: the 9 set here, not the 3 passed in, is what the report
  // carries as its index.
  f.data.WriteAll(extra, [](QBuffer& s, TPBWriter&, int& e) {
    s.write("hello");
    e = 9;
  });
  EXPECT_EQ(f.data.SaveToStream(), QByteArray("hello"));
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0].index, 9);
  EXPECT_EQ(f.reports[0].op, moWriteAll);

  // Straight into the block through the writer, after WriteSize.
  f.data.WriteAll(extra, [&f](QBuffer&, TPBWriter& w, int&) {
    // The announced size has to match what the writer then produces: two integers of 4 bytes make
    // the 8.
    f.data.WriteSize(8);
    w.WriteInteger(1);
    w.WriteInteger(2);
  });
  EXPECT_EQ(f.data.Stream().Size(), 8);

  // A handler that writes nothing empties the block and is still reported.
  f.reports.clear();
  f.data.WriteAll(extra, [](QBuffer&, TPBWriter&, int&) {});
  EXPECT_EQ(f.data.Stream().Size(), 0);
  EXPECT_EQ(f.reports.size(), 1u);

  struct Case {
    const char* name;
    std::function<void(QBuffer&, TPBWriter&, int&)> handler;
    const char* text;
  };
  const Case cases[] = {
      {"writer without size", [](QBuffer&, TPBWriter& w, int&) { w.WriteInteger(1); },
       "PBShareManager - OnDoWriteAll: When using Writer you must first call 'WriteSize' !"},
      {"size differs",
       [&f](QBuffer&, TPBWriter& w, int&) {
         // One integer gives 4 bytes where 8 were announced, so the write is refused after the
         // handler returns.
         f.data.WriteSize(8);
         w.WriteInteger(1);
       },
       "PBShareManager - OnDoWriteAll: The specified and actual size differs !"},
      {"size twice",
       [&f](QBuffer&, TPBWriter&, int&) {
         // The second call is refused although it repeats the same size.
         f.data.WriteSize(4);
         f.data.WriteSize(4);
       },
       "PBShareManager: 'WriteSize' may only be called (once)\nfrom inside TDoWriteAll event-handlers !"},
  };
  for (const Case& c : cases) {
    try {
      f.data.WriteAll(extra, c.handler);
      ADD_FAILURE() << c.name;
    } catch (const EShareException& e) {
      EXPECT_EQ(e.Text(), QString::fromUtf8(c.text)) << c.name;
    }
  }
  EXPECT_THROW(f.data.WriteSize(4), EShareException);  // outside a handler
  // An empty handler is reported as the channel's own exception, not as the std::bad_function_call
  // that calling an empty std::function would raise.
  EXPECT_THROW(f.data.WriteAll(extra, {}), EShareException);
}

// Capacity goes in units of 4096 bytes. Growing rounds the content up: 4097 bytes ask for 8192.
// Shrinking waits until more than one whole unit is free: at 12288, content of 8192 leaves exactly
// 4096 free and nothing happens, while 8191 leaves 4097 and asks for 8192. The slack keeps a block
// from going up and down when its content hovers around a boundary.
TEST(ShareBlock, CapacityGrowsAndShrinksByUnits) {
  struct Case {
    int capacity;
    int content;
    bool neverDown;
    int requested;  // 0: none
  };
  const Case cases[] = {
      {4096, 4096, false, 0},     {4096, 4097, false, 8192}, {8192, 8192, false, 0}, {8192, 8193, false, 12288},
      {12288, 8191, false, 8192}, {12288, 100, false, 4096}, {12288, 100, true, 0},  {12288, 8192, false, 0},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case, so that the requests and the capacity of one do not carry
    // over to the next.
    BlockFixture f(c.capacity);
    f.data.NeverResizeDown = c.neverDown;
    int extra = 0;
    const QByteArray content(c.content, 'a');
    f.data.WriteAll(extra, [&](QBuffer& s, TPBWriter&, int&) { s.write(content); });
    if (c.requested == 0) {
      EXPECT_TRUE(f.requested.empty()) << c.capacity << " " << c.content;
      EXPECT_FALSE(f.reports.back().resized);
    } else {
      ASSERT_EQ(f.requested.size(), 1u) << c.capacity << " " << c.content;
      EXPECT_EQ(f.requested[0], c.requested);
      EXPECT_TRUE(f.reports.back().resized);
    }
    // Holds with and without a resize: the content must arrive whole in the block as it is bound
    // after the request.
    EXPECT_EQ(f.data.SaveToStream(), content);
  }
}

TEST(ShareBlock, StreamSeekReadAndWriteStayInTheBlock) {
  BlockFixture f(16);
  f.data.Stream().SetSize(10);
  // Seek clamps to the range from 0 to the size, not to the capacity: -5 becomes 0, and 50 becomes
  // 10.
  f.data.Stream().Seek(-5);
  EXPECT_EQ(f.data.Stream().Position(), 0);
  f.data.Stream().Seek(50);
  EXPECT_EQ(f.data.Stream().Position(), 10);
  char buf[32];
  EXPECT_EQ(f.data.Stream().Read(buf, 32), 0);
  f.data.Stream().Seek(4);
  // From position 4 only the 6 bytes up to the size of 10 are read, however large the buffer is.
  EXPECT_EQ(f.data.Stream().Read(buf, 32), 6);
  f.data.Stream().Seek(8);
  // Write is bounded by the capacity instead: 16 - 8 leaves room for 8 of the 32 bytes. It does
  // not raise the size, which is why the position stops at 10.
  EXPECT_EQ(f.data.Stream().Write(buf, 32), 8);  // up to the capacity
  EXPECT_EQ(f.data.Stream().Position(), 10);     // never beyond the size
  f.data.Stream().SetSize(1000);
  EXPECT_EQ(f.data.Stream().Size(), 16);
}

TEST(ShareBlock, ShareListItems) {
  BlockFixture f(4096);
  // The list lies directly behind the data block in the same buffer, at the offset where that
  // block ends.
  f.list.Bind(f.view.data(), static_cast<qint64>(f.view.size()), f.data.Stream().EndOffset(), 16384);
  std::vector<std::pair<int, TMultiOperation>> changes;
  f.list.OnDataChange = [&](int index, TMultiOperation op, bool) { changes.push_back({index, op}); };

  // Three empty strings: 4 + 26 bytes in the list.
  f.list.Current = TShareInfo{};
  f.list.Current.Handle = 11;
  EXPECT_EQ(f.list.AddInfo(), 0);
  EXPECT_EQ(f.list.Stream().Size(), 30);

  f.list.Current = TShareInfo{22, 1234, 5678, "/bin/x", "/bin/x", "5.10.00.00", false, true};
  EXPECT_EQ(f.list.AddInfo(), 1);
  // AddInfo stores what Current holds, so only the two changed fields differ from the item before.
  f.list.Current.Handle = 33;
  f.list.Current.ExeName = "/usr/bin/a-much-longer-program-name";
  EXPECT_EQ(f.list.AddInfo(), 2);
  EXPECT_EQ(f.list.IndexOf(22), 1);
  EXPECT_EQ(f.list.GetInfo(1).ProcessId, 1234);
  EXPECT_EQ(f.list.GetInfo(1).Version, QByteArray("5.10.00.00"));
  EXPECT_TRUE(f.list.GetInfo(1).Receives);

  // Rewriting the middle item with a longer one moves the last.
  f.list.Current = f.list.GetInfo(1);
  // The name grows from 6 to 23 characters. The items lie one behind the other, so item 2 has to
  // move by the difference and must still be found at its new place.
  f.list.Current.ModuleName = "/opt/some/longer/module";
  f.list.WriteInfo(1);
  EXPECT_EQ(f.list.GetInfo(1).ModuleName, QByteArray("/opt/some/longer/module"));
  EXPECT_EQ(f.list.GetInfo(2).Handle, 33);

  f.list.Delete(0);
  EXPECT_EQ(f.list.Count(), 2);
  EXPECT_EQ(f.list.GetInfo(0).Handle, 22);
  // Each index is the position at the time of the change, so the deletion reports 0 even though
  // another item has that position now.
  const std::vector<std::pair<int, TMultiOperation>> expected{
      {0, moAdd}, {1, moAdd}, {2, moAdd}, {1, moWrite}, {0, moDelete}};
  EXPECT_EQ(changes, expected);

  // With two items left the valid indexes are 0 and 1. Delete reports a bad one as ERangeError,
  // reading and inserting as EShareException.
  EXPECT_THROW(f.list.Delete(5), ERangeError);
  try {
    f.list.ReadItem(7, [](QBuffer&, int, int, TPBReader&) {});
    ADD_FAILURE();
  } catch (const EShareException& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("PBShareManager: Read Index out of range (7) !"));
  }
  // Insert needs an existing item to go in front of; index 2 equals the count and is refused, so
  // appending is left to Add.
  EXPECT_THROW(f.list.Insert(2, [](QBuffer& s, int, TPBWriter&) { s.write("x"); }), EShareException);
  try {
    f.list.Add([](QBuffer&, int, TPBWriter&) {});
    ADD_FAILURE();
  } catch (const EShareException& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("PBSharemanager: ItemSize is zero !"));
  }
  // None of the refused calls may have changed the list.
  EXPECT_EQ(f.list.Count(), 2);
}

TEST(ShareBlock, DamagedHeadersAndItemsAreRefused) {
  std::vector<uint8_t> view(256, 0);
  TNoShareLock lock;
  QBuffer scratch;
  scratch.open(QIODevice::ReadWrite);
  TPBShareInfoManager list(lock, scratch, 16384);
  // Writes a little-endian 32-bit value straight into the buffer. For a block at offset 0 the
  // capacity is at 0, the size at 4 and the length of the first item at 8.
  auto put = [&view](int at, int32_t v) { qToLittleEndian(v, view.data() + at); };

  put(0, 1000);  // capacity beyond the view
  EXPECT_THROW(list.Bind(view.data(), static_cast<qint64>(view.size()), 0), EShareException);
  put(0, -1);
  EXPECT_THROW(list.Bind(view.data(), static_cast<qint64>(view.size()), 0), EShareException);
  // Offset 250 leaves 6 of the 256 bytes, fewer than the 8 that capacity and size need.
  EXPECT_THROW(list.Bind(view.data(), static_cast<qint64>(view.size()), 250), EShareException);

  // An item whose length runs past the list's size.
  put(0, 100);
  put(4, 20);
  put(8, 50);
  // Bind looks at the header alone and accepts this one; the bad item length only shows when
  // Reindex walks the items.
  list.Bind(view.data(), static_cast<qint64>(view.size()), 0);
  EXPECT_THROW(list.Reindex(), EShareException);
  EXPECT_EQ(list.Count(), 0);

  // A size beyond the capacity counts as the capacity.
  put(4, 5000);
  EXPECT_EQ(list.Stream().Size(), 100);

  // A string running past its item.
  put(4, 12);
  put(8, 8);
  put(12, 400);
  // The walk succeeds, since 4 bytes of length and 8 of item make exactly the size of 12. The
  // damage appears when GetInfo decodes the item: 8 bytes cannot hold even the 26 of an item with
  // empty strings.
  list.Reindex();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_THROW(list.GetInfo(0), EShareException);
}

}  // namespace
}  // namespace talmaro
