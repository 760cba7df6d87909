// The search dialog over a small book: the five kinds of search, the
// access-profile filter, the name and description filters (typed text with
// quotes and wildcards only bound), the id taken per kind and the item
// selected in the caller's combo box.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

#include "database/SqliteDriver.h"
#include "database/udmXYPanel.h"
#include "setup/book/uLVCSearch.h"
#include "support/TestUtil.h"

using namespace talmaro;

namespace {

struct SearchBook : ::testing::Test {
  talmaro::test::TempDir dir;
  QSqlDatabase db;
  const QString name = QStringLiteral("search_test");

  void SetUp() override {
    db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
    db.setDatabaseName(dir.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(db.open());
    for (const char* sql :
         {"CREATE TABLE WorkingGroup (IdWorkingGroup INTEGER PRIMARY KEY, Name TEXT, Alias TEXT)",
          "CREATE TABLE LogicLineTypes (IdLogicLineType INTEGER PRIMARY KEY, Name TEXT)",
          "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, Name TEXT, Alias TEXT, IdAccessProfile "
          "INTEGER, IdHwLogicLine INTEGER, IdHwLogicIO INTEGER, IdLogicLineType INTEGER)",
          "CREATE TABLE LogicLinesWG (IdLogicLine INTEGER, IdWorkingGroup INTEGER)",
          "CREATE TABLE Salvos (IdSalvo INTEGER PRIMARY KEY, Name TEXT, Alias TEXT, IdAccessProfile INTEGER, "
          "IdHwActionTake INTEGER, IdHwActionRelease INTEGER)",
          "CREATE TABLE SalvosWG (IdSalvo INTEGER, IdWorkingGroup INTEGER)",
          "CREATE TABLE Macros (IdMacro INTEGER PRIMARY KEY, Name TEXT, Alias TEXT, IdAccessProfile INTEGER, "
          "IdHwAction INTEGER)",
          "CREATE TABLE MacrosWG (IdMacro INTEGER, IdWorkingGroup INTEGER)",
          "INSERT INTO WorkingGroup VALUES (1, 'Studio', 'st'), (2, 'News', 'nw'), (3, 'Abroad', 'far')",
          "INSERT INTO LogicLineTypes VALUES (1, 'In'), (2, 'Out'), (3, 'Bi'), (4, 'Conf'), (5, 'Sum'), "
          "(7, 'Seven'), (8, 'Eight'), (9, 'Test')",
          // Group 1: inputs of every kind, outputs, one of a profile
          // the user may not see (7), and one line of group 2.
          "INSERT INTO LogicLines VALUES (1, 'abc mic', 'first', 1, 11, 111, 1), "
          "(2, 'ABX phone', 'second', 0, 12, 112, 3), (3, 'conf room', 'abacus', 1, 13, 113, 4), "
          "(4, 'tone', 'generator', 1, 14, 114, 9), (5, 'speaker', 'out', 1, 15, 115, 2), "
          "(6, 'sum bus', 'mix', 1, 16, 116, 5), (7, 'secret', 'hidden', 7, 17, 117, 1), "
          "(8, 'news mic', 'n', 1, 18, 118, 1), (9, 'O''Brien', 'quote', 1, 19, 119, 1), "
          "(10, '100% mic', 'percent', 1, 20, 120, 1)",
          "INSERT INTO LogicLinesWG VALUES (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, 1), (8, 2), "
          "(9, 1), (10, 1)",
          "INSERT INTO Salvos VALUES (1, 'Evening', 'e', 1, 31, 32), (2, 'Morning', 'm', 1, 33, 34)",
          "INSERT INTO SalvosWG VALUES (1, 1), (2, 1)",
          "INSERT INTO Macros VALUES (1, 'Lights', 'l', 1, 41), (2, 'Hidden', 'h', 7, 42)",
          "INSERT INTO MacrosWG VALUES (1, 1), (2, 1)"}) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
  }
  void TearDown() override {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  static bool Allowed(int profile) { return profile == 1; }
  static QStringList Names(const TSearchList& list) {
    QStringList out;
    for (const TSearchRow& r : list.Rows()) out << r.Name;
    return out;
  }
};

}  // namespace

TEST_F(SearchBook, EachKindListsItsRowsByProfileInNameOrder) {
  const struct {
    int mode;
    int group;
    QStringList names;
    QList<int> ids;
  } cases[] = {
      // Working groups are not filtered by profile.
      {smWorkingGroups, 0, {"Abroad", "News", "Studio"}, {3, 2, 1}},
      // Inputs, bidirectional, conference and test lines of group 1; the
      // IO half for types 3 and 4; profile 0 passes, profile 7 does not.
      {smInputLines,
       1,
       {"100% mic", "ABX phone", "O'Brien", "abc mic", "conf room", "tone"},
       {20, 112, 19, 11, 113, 14}},
      {smOutputLines, 1, {"ABX phone", "conf room", "speaker", "sum bus"}, {12, 13, 15, 16}},
      {smSalvos, 1, {"Evening", "Morning"}, {31, 33}},  // by the take action
      {smMacros, 1, {"Lights"}, {41}},
      {smInputLines, 0, {}, {}},  // no group: no lines
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " group " << c.group);
    TSearchList list(db, c.group, c.mode, Allowed);
    ASSERT_TRUE(list.Refresh());
    EXPECT_EQ(Names(list), c.names);
    QList<int> ids;
    for (const TSearchRow& r : list.Rows()) ids << r.Id;
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(SearchBook, TypedTextFiltersByTheStartOfTheFieldTypedLast) {
  TSearchList list(db, 1, smInputLines, Allowed);
  const struct {
    bool name;  // typed into "Name:", else "Description:"
    QString text;
    QStringList names;
  } steps[] = {
      {true, "ab", {"ABX phone", "abc mic"}},  // any case
      {false, "aba", {"conf room"}},           // the description replaces it
      {true, "", {"100% mic", "ABX phone", "O'Brien", "abc mic", "conf room", "tone"}},
      {true, "o'b", {"O'Brien"}},  // a quote is only a character
      {true, "'", {}},
      {true, "100%", {"100% mic"}},  // LIKE keeps its wildcards
      {true, "%mic", {"100% mic", "abc mic"}},
      {true, "a_c", {"abc mic"}},
      {true, "secret", {}},  // its profile stays hidden with a filter too
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text.toStdString());
    if (s.name)
      list.SetNameText(s.text);
    else
      list.SetDescriptionText(s.text);
    EXPECT_EQ(Names(list), s.names);
  }
  // The tables are still there after every text.
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM LogicLines")) && q.next());
  EXPECT_EQ(q.value(0).toInt(), 10);
}

TEST_F(SearchBook, SelectingSetsTheTargetItemAndClosesWithOk) {
  QComboBox target;
  target.addItem(QStringLiteral("mic"), QVariant::fromValue(TObjectID(11, 0)));
  target.addItem(QStringLiteral("conf"), QVariant::fromValue(TObjectID(113, 0)));
  target.setCurrentIndex(0);

  TfmLVcSearch search(db, 1, smInputLines, &target, QStringLiteral("Inputs"), Allowed);
  EXPECT_EQ(search.windowTitle(), "Search View");
  EXPECT_EQ(search.lbDesc->text(), "< Inputs >");
  EXPECT_EQ(search.RxDBGrid->model()->rowCount(), 6);
  search.EdName->setText(QStringLiteral("conf"));
  ASSERT_EQ(search.RxDBGrid->model()->rowCount(), 1);
  search.sbSelect->click();
  EXPECT_EQ(search.result(), QDialog::Accepted);
  EXPECT_EQ(target.currentIndex(), 1);  // the conference line by its IO half

  // A row no item carries: no selection, still OK.
  TfmLVcSearch again(db, 1, smInputLines, &target, QString(), Allowed);
  again.EdName->setText(QStringLiteral("tone"));
  again.sbSelect->click();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(target.currentIndex(), -1);

  // A reader for other item data (the take action of a salvo entry).
  QComboBox salvos;
  salvos.addItem(QStringLiteral("Morning"), 33);
  TfmLVcSearch salvo(db, 1, smSalvos, &salvos, QString(), Allowed);
  salvo.ItemId = [](const QVariant& v) { return v.toInt(); };
  salvo.EdName->setText(QStringLiteral("mor"));
  salvo.sbSelect->click();
  EXPECT_EQ(salvos.currentIndex(), 0);
}

TEST_F(SearchBook, BrokenBookGivesAnEmptyList) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE MacrosWG")));
  TSearchList list(db, 1, smMacros, Allowed);
  EXPECT_FALSE(list.Refresh());
  EXPECT_TRUE(list.Rows().empty());
  TSearchList odd(db, 1, 42, Allowed);
  EXPECT_FALSE(odd.Refresh());
}
