/*
 * Keeps each codec's code as its combo item's data, so that a codec is found and decoded by code,
 * not by text.
 */
#include "ui/CodecTableCombo.h"

#include <QComboBox>

#include "common/CodecTable.h"

namespace talmaro {

void FillCodecList(QComboBox& box) {
  std::vector<TCodecChoice> items;
  FillCodecList(items);
  box.clear();
  for (const TCodecChoice& item : items) box.addItem(item.Text, item.Code);
}

int IndexOfCodec(const QComboBox& box, int frequency, int bitRate, int codec) {
  const int index = box.findData(CodecCode(frequency, bitRate, codec));
  // A code not in the list gives 0, the first item, even when the box is empty.
  return index < 0 ? 0 : index;
}

void DecodeCodecItem(const QComboBox& box, int index, int& frequency, int& bitRate, int& codec) {
  // For an index outside the list, such as -1 for no selection, the caller's three values stay
  // unchanged.
  if (index < 0 || index >= box.count()) return;
  DecodeCodecCode(box.itemData(index).toInt(), frequency, bitRate, codec);
}

}  // namespace talmaro
