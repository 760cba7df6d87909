#include "control/lvc/LvcGallery.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "control/lvc/LvcLog.h"
#include "control/lvc/ViewKinds.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/uLVCVUFly.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// The windows that are not child-window kinds of the main window, one line
// each.
QList<TGalleryEntry> GalleryEntries() {
  return {
      {QStringLiteral("fmMainLVC"), [](TfmMainLVC& main) -> QWidget* { return &main; }},
      {QStringLiteral("fmLVCSaveView"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCSaveView(main.Session(), main.UserId, 0, &main); }},
      {QStringLiteral("fmLVCViews"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCViews(main.Session(), main.UserId, &main); }},
      {QStringLiteral("fmViewButtons"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmViewButtons(main.Session(), main.Buttons, &main); }},
      {QStringLiteral("fmLVCVUFly"),
       [](TfmMainLVC& main) -> QWidget* {
         // The first logic line with a physical line.
         const int line =
             SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IdLogicLine) FROM PLLayers"), {})
                 .toInt();
         return ShowVUFlyWindow(main.Session(), line);
       }},
  };
}

// Lets a window lay itself out and paint before it is grabbed.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

QList<TGalleryEntry> TLvcGallery::Entries() {
  QList<TGalleryEntry> entries = GalleryEntries();
  // Every kind of child window, opened new (or shown, for a single one).
  for (const auto& kind : BuiltInViewKinds()) {
    const int style = kind->Style();
    const QString name = kind->Name();
    entries << TGalleryEntry{name, [style, name](TfmMainLVC& main) {
                               return style > 0 ? main.OpenViewForm(style) : main.ShowSingleWindow(name);
                             }};
  }
  return entries;
}

QStringList TLvcGallery::Save(const QString& folder) {
  QStringList failed;
  if (!QDir().mkpath(folder)) {
    qCWarning(lcLvc) << "the gallery folder" << folder << "could not be made";
    for (const TGalleryEntry& entry : Entries()) failed << entry.Name;
    return failed;
  }
  for (const TGalleryEntry& entry : Entries()) {
    QPointer<QWidget> window;
    try {
      window = entry.Open(main_);
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "the gallery could not open" << entry.Name << ":" << e.what();
    }
    if (!window) {
      failed << entry.Name;
      continue;
    }
    // A child of the main window is pictured with its frame.
    QWidget* shown = window;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) shown = frame;
    shown->show();
    Settle();
    const QString file = QDir(folder).filePath(entry.Name + QStringLiteral(".png"));
    if (!shown->grab().save(file, "PNG")) {
      qCWarning(lcLvc) << "the gallery could not save" << file;
      failed << entry.Name;
    }
    if (window != &main_) {
      if (shown != window.data()) {
        delete shown;
      } else {
        delete window.data();
      }
      Settle();
    }
  }
  return failed;
}

}  // namespace talmaro
