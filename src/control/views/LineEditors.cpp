/*
 * Binds the gain and DSP editors to a session. The functions keep a reference to the session and
 * look at its live model at each call, so a binding made before a configuration is read works once
 * one is there; session and parent must outlive the binding.
 */
#include "control/views/LineEditors.h"

#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uLVCGain.h"

namespace talmaro {

TLineEditors LineEditorsOf(TLvcSession& session, QWidget* parent) {
  TLineEditors editors;
  editors.ShowGainControl = [&session, parent](int input, int output) {
    if (!session.Live || !session.Kernel || !session.Engine) {
      qCWarning(lcViews) << "gain of" << input << "->" << output << "not opened: no live configuration";
      return;
    }
    ShowGainControl(*session.Live, session.Link.get(), *session.Kernel, *session.Engine, input, output, parent);
  };
  editors.EditDsp = [&session, parent](int editor, int line, int tdm) {
    if (!session.Live) {
      qCWarning(lcViews) << "DSP editor" << editor << "of line" << line << "not opened: no live configuration";
      return;
    }
    EditDSPProcess(editor, *session.Live, session.Link.get(), session.BookSettings.get(), line, tdm, parent);
  };
  return editors;
}

}  // namespace talmaro
