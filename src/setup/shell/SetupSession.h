#pragma once
// Everything a window of TalmaroSetup works with, handed to it in its
// constructor: what a send works with (the SQL engine, the kernel, the open
// book, the settings; setup/send/SendSession.h), the security and
// action-rights modules, the book's DSP presets and the DSP card limits.
// Made at the program's start; it holds what the program has opened, and
// each module stays null until the program opens it. It frees them in the
// reverse order of their dependence.
//
// The windows of the setup program that other parts of the program provide
// (the book window, the hardware editor, the send dialog, the DSP windows of
// a book) are reached through the entry points below, which the program
// sets when it starts; one that is not set is not offered.

#include <functional>
#include <memory>

#include "common/DspLimits.h"
#include "common/cdsIni.h"
#include "setup/send/SendSession.h"

namespace talmaro {

class TSetupModule;
class TdmActions;
class TdmBook;
class TdmBookSettings;
class TdmKernel;
class TdmResources;
class TdmSQLEngine;
class TdmSecurity;

class TSetupSession : public TSendSession {
 public:
  TSetupSession();
  ~TSetupSession() override;

  // The book's DSP presets the DSP windows work on: one for the whole run
  // (a preset list keeps its current preset from one window to the next),
  // made at the first that asks, shared with the book's logic line editor.
  TdmBookSettings& BookSettings();
  // Links what the session has made: every book the engine opens to the
  // session's security and kernel modules (and given its XY panel module),
  // the book editors' pick lists to its security module. Called once the
  // modules are made.
  void LinkModules();

  std::unique_ptr<TdmActions> Actions;
  std::unique_ptr<TdmSecurity> Security;
  // The program's dictionary and pictures, made before the session and
  // freed after it; none when the program made none.
  TdmResources* Resources = nullptr;
  // The logged-on user, empty when nobody is logged on.
  QString UserName;
  // The limits of a DSP card the card settings show; read from the file
  // when first needed (MaxVumeter still 0).
  TDspLimits DspLimits;

  // --- windows of other parts of the program --------------------------------

  // The modal send dialog for the open book.
  std::function<void(TSetupSession&)> ShowUploadBook;
  // The module of the hardware editor.
  std::function<TSetupModule*(TSetupSession&)> CreateSystemEditor;
  // The book window of the open book as a module (the tree's book nodes),
  // and shown modally on its own (the books list's New and Edit).
  std::function<TSetupModule*(TSetupSession&, int bookKind, int idBook)> CreateBookWindow;
  std::function<void(TSetupSession&, int bookKind, int idBook)> ShowBookWindow;
  // The DSP process settings and the codec DSP allocation of the open book.
  std::function<void(TSetupSession&)> ShowProcessSettings;
  std::function<void(TSetupSession&)> ShowBookDSP;

 private:
  std::unique_ptr<TdmBookSettings> bookSettings_;
};

}  // namespace talmaro
