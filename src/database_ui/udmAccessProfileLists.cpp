// The access-profile module's mask list boxes: filling one with masks and
// saving a profile with the masks a list box holds. Members of
// TdmAccessProfile built with the windows, so that the database library
// itself needs no Qt Widgets.

#include <QListWidget>

#include "database/udmAccessProfile.h"

namespace talmaro {

void TdmAccessProfile::LoadMaskListBox(TMaskQuery query, QListWidget& listBox, int profileId) {
  for (const TMaskEntry& mask : ReadMasks(query, profileId)) {
    auto* item = new QListWidgetItem(mask.Name);
    item->setData(Qt::UserRole, mask.Id);
    listBox.addItem(item);
  }
}

int MaskIdOfItem(const QListWidgetItem& item) { return item.data(Qt::UserRole).toInt(); }

bool TdmAccessProfile::SaveAccessProfile(TAccessProfile& profile, const QListWidget& listBox, bool onBook) {
  QList<int> ids;
  for (int i = 0; i < listBox.count(); ++i) ids.append(MaskIdOfItem(*listBox.item(i)));
  return SaveAccessProfile(profile, ids, onBook);
}

}  // namespace talmaro
