#pragma once
// The access-profile module's mask list boxes (the profile dialog's): filling
// one with the masks of a query and saving a profile with the masks a list
// box holds. Kept here, above the database library, so that the module
// itself names no window.

#include "database/udmAccessProfile.h"

class QListWidget;
class QListWidgetItem;

namespace talmaro {

// Fills the list box with the names of the masks Query gives for the
// profile, each item carrying its mask id (Qt::UserRole); items it held
// already stay.
void LoadMaskListBox(TdmAccessProfile& profiles, TdmAccessProfile::TMaskQuery query, QListWidget& listBox,
                     int profileId);

// Profiles.SaveAccessProfile with the mask ids carried by every item of the
// list box.
bool SaveAccessProfile(TdmAccessProfile& profiles, TAccessProfile& profile, const QListWidget& listBox, bool onBook);

// The mask id an item of a mask list box carries.
int MaskIdOfItem(const QListWidgetItem& item);

}  // namespace talmaro
