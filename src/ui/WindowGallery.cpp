/*
 * Opens a program's windows one after another, saves a picture of each, checks its layout and
 * frame, and turns the outcome into a report and an exit code. RunGalleryWhenStarted polls until
 * the program has started, then calls the run's Save, prints what it returns to stderr and ends
 * the application. SaveGallery does the work on the windows: it opens, shows, waits for, pictures,
 * checks and closes one entry before it goes on to the next, and an entry that fails is noted
 * without ending the run. Windows are held in QPointers, because events handled in between may
 * delete them.
 */
#include "ui/WindowGallery.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "ui/FrameCheck.h"
#include "ui/LayoutCheck.h"
#include "ui/TitleFit.h"
#include "ui/UiLog.h"

namespace talmaro {

namespace {

// Lets a window lay itself out and paint before it is grabbed.
void Settle() {
  // Handling one round of events can post the next, as when a new layout asks for a repaint, so
  // one pass is not enough.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Set once the polling has ended, also when the program never started.
bool galleryRan = false;

// Closes a window of the gallery after its picture (frees it, unless it is
// the kept window).
void CloseGalleryWindow(const TGalleryWindow& entry, const QPointer<QWidget>& window, const QPointer<QWidget>& shown,
                        const QWidget* kept) {
  // An exception from closing is only logged, so that the windows after this one still get their
  // turn.
  try {
    if (entry.Close) {
      // An entry's own Close goes before the deletion below, for the kept window too.
      entry.Close(window);
    } else if (window != kept) {
      // Shown is the window itself or the MDI frame around it. Deleting it clears the other
      // pointer as well when both are the same object or the frame owned the window, and the
      // second delete then does nothing.
      delete shown.data();
      delete window.data();  // when the frame did not own it
    }
  } catch (const std::exception& e) {
    qCWarning(lcUi) << "the gallery could not close" << entry.Name << ":" << e.what();
  }
  Settle();
}

void PollStart(const TGalleryRun& run, int waitedMs) {
  constexpr int kStepMs = 50;
  constexpr int kLimitMs = 120000;
  if (!run.Started() && !run.Stopped() && waitedMs < kLimitMs) {
    // The run is captured by copy, since the caller's reference need not outlive this call. Time
    // is counted in steps of 50 ms, so the limit of 120000 is reached after 2400 of them.
    QTimer::singleShot(kStepMs, qApp, [run, waitedMs] { PollStart(run, waitedMs + kStepMs); });
    return;
  }
  TGalleryResult result;
  // Reached when the program has started, has stopped or has used up the limit. Only the first
  // leads to Save; otherwise the main window is named as failed.
  if (!run.Started()) {
    qCWarning(lcUi) << "the gallery found" << run.MainName << "not started";
    result.Failed << run.MainName;
  } else {
    result = run.Save();
  }
  galleryRan = true;
  for (const QString& name : result.Failed)
    std::fprintf(stderr, "%s: %s did not open\n", qPrintable(run.Prefix), qPrintable(name));
  for (const QString& finding : result.Findings)
    std::fprintf(stderr, "%s: %s\n", qPrintable(run.Prefix), qPrintable(finding));
  std::fprintf(stderr, "%s\n", qPrintable(result.Summary()));
  QCoreApplication::exit(result.Passed() ? 0 : 1);
}

}  // namespace

// Each arg fills the lowest numbered marker still left, so the calls must keep the order of the
// numbers in the text.
QString TGalleryResult::Summary() const {
  if (Sweep)
    return QStringLiteral(
               "%1 windows checked, %2 off the screen, %3 over the main menu, %4 away from their place, "
               "%5 not settled")
        .arg(Checked)
        .arg(OffScreen)
        .arg(OverMenu)
        .arg(AwayFromPlace)
        .arg(NotSettled);
  return QStringLiteral(
             "%1 windows checked, %2 cut texts, %3 squeezed lists, %4 cut titles, %5 off the screen, "
             "%6 read-only fields taking typing, %7 one-item lists shown blank, %8 not settled, "
             "%9 resized after they showed")
      .arg(Checked)
      .arg(CutTexts)
      .arg(SqueezedLists)
      .arg(CutTitles)
      .arg(OffScreen)
      .arg(TypingFields)
      .arg(BlankChoices)
      .arg(NotSettled)
      .arg(Resized);
}

QString NotSettledFinding() { return QStringLiteral("not settled after %1 s").arg(kSettleLimitSeconds); }

namespace {

QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

}  // namespace

TGalleryResult SaveGallery(const QList<TGalleryWindow>& windows, const QString& folder, const QWidget* kept) {
  TGalleryResult result;
  QStringList& failed = result.Failed;
  // With nowhere to save, no window is opened and all are named as failed.
  if (!QDir().mkpath(folder)) {
    qCWarning(lcUi) << "the gallery folder" << folder << "could not be made";
    for (const TGalleryWindow& entry : windows) failed << entry.Name;
    return result;
  }
  for (const TGalleryWindow& entry : windows) {
    QPointer<QWidget> window;
    try {
      window = entry.Open();
    } catch (const std::exception& e) {
      qCWarning(lcUi) << "the gallery could not open" << entry.Name << ":" << e.what();
    }
    // An Open that threw and one that returned null both end here.
    if (!window) {
      qCWarning(lcUi) << "the gallery did not get" << entry.Name;
      failed << entry.Name;
      continue;
    }
    QPointer<QWidget> shown = window.data();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) shown = frame;
    // A window shown before (the main window, which a gallery's entry may
    // fill anew) is not opening now: its size may change with what it holds.
    const bool opening = !shown->isVisible();
    shown->show();
    // Taken before the event loop runs again, as the size to compare with once the window is
    // placed: 400x300 here and 420x300 later is a finding.
    const QSize opened = shown->size();
    // Looked at once it says it is placed, and in front of the other
    // windows: one that does not get there is named so, and nothing else is
    // said of it.
    const bool settled =
        WaitUntilPlaced(*shown, kSettleLimitSeconds * 1000) && BringToFront(*shown, kSettleLimitSeconds * 1000);
    // A window that did not settle is not put in Failed: it is still pictured and counted, but
    // closed before the layout and frame checks, whose findings would mean little.
    if (!settled) {
      ++result.NotSettled;
      result.Findings << entry.Name + QStringLiteral(": ") + NotSettledFinding();
    }
    Settle();
    // The waiting above handled the window's own events, which may have deleted it; the pointer is
    // null then.
    if (!shown) {
      qCWarning(lcUi) << "the gallery's" << entry.Name << "closed itself";
      failed << entry.Name;
      continue;
    }
    if (settled && opening && shown->size() != opened) {
      ++result.Resized;
      result.Findings << entry.Name + QStringLiteral(": resized after it showed: %1 as it showed, %2 once placed")
                                          .arg(SizeText(opened), SizeText(shown->size()));
    }
    const QString file = QDir(folder).filePath(entry.Name + QStringLiteral(".png"));
    // Framed by a window manager, the window is pictured as the screen
    // shows it, title bar and all.
    QPixmap picture;
    const QRect frame = settled ? FrameGeometry(*shown->window()) : QRect();
    if (shown->isWindow() && !frame.isNull() && shown->screen()) {
      // Only the part of the frame on the screen is asked for.
      const QRect visible = frame.intersected(shown->screen()->geometry());
      picture = shown->screen()->grabWindow(0, visible.x(), visible.y(), visible.width(), visible.height());
    }
    // The widget draws itself, without a title bar, when it is an MDI child, has no known frame,
    // did not settle, or the screen gave no picture.
    if (picture.isNull()) picture = shown->grab();
    if (!picture.save(file, "PNG")) {
      qCWarning(lcUi) << "the gallery could not save" << file;
      failed << entry.Name;
    }
    // Counted even when the picture could not be saved; such a window is in Failed as well and is
    // still checked.
    ++result.Checked;
    if (!settled) {
      CloseGalleryWindow(entry, window, shown, kept);
      continue;
    }
    for (const TLayoutFinding& finding : CheckLayout(*shown)) {
      switch (finding.Kind) {
        case TLayoutFinding::TKind::CutText:
          ++result.CutTexts;
          break;
        case TLayoutFinding::TKind::SqueezedList:
          ++result.SqueezedLists;
          break;
        case TLayoutFinding::TKind::ReadOnlyTyping:
          ++result.TypingFields;
          break;
        case TLayoutFinding::TKind::BlankChoice:
          ++result.BlankChoices;
          break;
      }
      result.Findings << entry.Name + QStringLiteral(": ") + finding.Describe();
    }
    // An MDI child has no frame of its own on the desktop, so only windows of their own are
    // checked for one.
    if (shown->isWindow()) {
      for (const TFrameFinding& finding : CheckFrame(*shown)) {
        (finding.Kind == TFrameFinding::TKind::CutTitle ? result.CutTitles : result.OffScreen) += 1;
        result.Findings << entry.Name + QStringLiteral(": ") + finding.Describe();
      }
    }
    CloseGalleryWindow(entry, window, shown, kept);
  }
  return result;
}

QString TakeGalleryFolder(QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--gallery"));
  // Place 0 is the program's own name, and an option without a value after it is left where it is.
  // From "app --gallery out x" the folder is "out" and "app x" remains.
  if (at < 1 || at + 1 >= arguments.size()) return QString();
  const QString folder = arguments.at(at + 1);
  arguments.remove(at, 2);
  return folder;
}

// Repeated options are all removed, so none is left for later parsing.
bool TakeSweepOption(QStringList& arguments) { return arguments.removeAll(QStringLiteral("--sweep")) > 0; }

// The first look is taken within this call, the later ones from the event loop.
void RunGalleryWhenStarted(const TGalleryRun& run) { PollStart(run, 0); }

bool GalleryRan() { return galleryRan; }

// Gives the caller the same exit code, 1, that a gallery which did not pass ends with.
int GalleryNotStarted(const QString& mainName) {
  std::fprintf(stderr, "gallery: %s did not open\n", qPrintable(mainName));
  return 1;
}

}  // namespace talmaro
