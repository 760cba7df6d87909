// The access-profile module's mask list boxes: filling one with masks and
// saving a profile with the masks a list box holds.

#include "database_ui/udmAccessProfileLists.h"

#include <QListWidget>

namespace talmaro {

void LoadMaskListBox(TdmAccessProfile& profiles, TdmAccessProfile::TMaskQuery query, QListWidget& listBox,
                     int profileId) {
  for (const TMaskEntry& mask : profiles.ReadMasks(query, profileId)) {
    auto* item = new QListWidgetItem(mask.Name);
    item->setData(Qt::UserRole, mask.Id);
    listBox.addItem(item);
  }
}

int MaskIdOfItem(const QListWidgetItem& item) { return item.data(Qt::UserRole).toInt(); }

bool SaveAccessProfile(TdmAccessProfile& profiles, TAccessProfile& profile, const QListWidget& listBox, bool onBook) {
  QList<int> ids;
  for (int i = 0; i < listBox.count(); ++i) ids.append(MaskIdOfItem(*listBox.item(i)));
  return profiles.SaveAccessProfile(profile, ids, onBook);
}

}  // namespace talmaro
