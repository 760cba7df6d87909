#pragma once
// The design of a VU meters and status view: one small table of rows of ten
// fields (Field1-Field6 integers, Field7-Field9 texts of 20 characters,
// Field10 an integer). The first row is the header (fonts and colours);
// then each panel row is followed by the rows of its items. A row with
// Field4 = 0 is a panel row; otherwise Field3 <> 0 marks a status item and
// Field3 = 0 a VU item.
//
//   field    header           panel          status item          VU item
//   Field1   1                row number     row number           row number
//   Field2   title size       panel id       panel id             panel id
//   Field3   item size        0              1 GPO 2 GPI 3 mod.   0
//   Field4   title bold       0              board slot (mod.:    row 1 or 2
//                                            logic line id)
//   Field5   item bold        1 status 2 VU  port (mod.: 0)        logic line id
//   Field6   status colour    VU type 0-3    0                    not used
//   Field7   title font       panel name     item name            text under
//   Field8   item font        text above     -                    -
//   Field9   -                text below     -                    -
//   Field10  font colour      0              alarm minutes        offset
//            (0 black 1 white)

#include <QList>
#include <QString>

namespace talmaro {

struct TVuViewRow {
  int Field1 = 0, Field2 = 0, Field3 = 0, Field4 = 0, Field5 = 0, Field6 = 0;
  QString Field7, Field8, Field9;
  int Field10 = 0;

  bool IsPanel() const { return Field4 == 0; }
  bool IsStatusItem() const { return Field4 != 0 && Field3 != 0; }
  bool IsVuItem() const { return Field4 != 0 && Field3 == 0; }
  bool operator==(const TVuViewRow&) const = default;
};
using TVuViewRows = QList<TVuViewRow>;

// Texts of the view table hold at most this many characters.
constexpr int kVuViewTextSize = 20;

}  // namespace talmaro
