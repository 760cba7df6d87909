#pragma once
// The codec choice list (common/CodecTable.h) in a combo box: the texts,
// each with its packed code as item data.

class QComboBox;

namespace talmaro {

// Replaces the items by the nine choices.
void FillCodecList(QComboBox& box);
// Index of the first item whose code is that of the setting; 0 ("Disabled")
// when none matches.
int IndexOfCodec(const QComboBox& box, int frequency, int bitRate, int codec);
// Splits the code of the item at Index into the three values; nothing
// changes when Index names no item (-1: no selection).
void DecodeCodecItem(const QComboBox& box, int index, int& frequency, int& bitRate, int& codec);

}  // namespace talmaro
