#pragma once
// The gallery entries of the VU meters: a VU frame alone on a small host
// showing levels, the "VU Meters and Status" view on a small design of the
// demo data and its customisation dialog.

#include "control/lvc/LvcGallery.h"

namespace talmaro {

QList<TGalleryEntry> VuGalleryEntries();

}  // namespace talmaro
