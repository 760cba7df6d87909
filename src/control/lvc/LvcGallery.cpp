#include "control/lvc/LvcGallery.h"

#include <QWidget>

#include "control/lvc/ViewKinds.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"

namespace talmaro {

namespace {

// The windows that are not child-window kinds of the main window, one line
// each.
QList<TGalleryEntry> GalleryEntries() {
  return {
      {QStringLiteral("fmMainLVC"), [](TfmMainLVC& main) -> QWidget* { return &main; }, {}},
      {QStringLiteral("fmLVCSaveView"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCSaveView(main.Session(), main.UserId, 0, &main); },
       {}},
      {QStringLiteral("fmLVCViews"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCViews(main.Session(), main.UserId, &main); },
       {}},
      {QStringLiteral("fmViewButtons"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmViewButtons(main.Session(), main.Buttons, &main); },
       {}},
  };
}

}  // namespace

QList<TGalleryEntry> TLvcGallery::Entries() {
  QList<TGalleryEntry> entries = GalleryEntries();
  // Every kind of child window, opened new (or shown, for a single one).
  for (const auto& kind : BuiltInViewKinds()) {
    const int style = kind->Style();
    const QString name = kind->Name();
    entries << TGalleryEntry{
        name,
        [style, name](TfmMainLVC& main) { return style > 0 ? main.OpenViewForm(style) : main.ShowSingleWindow(name); },
        {}};
  }
  return entries;
}

QStringList TLvcGallery::Save(const QString& folder) { return SaveMainGallery(Entries(), main_, folder); }

}  // namespace talmaro
