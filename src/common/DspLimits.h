#pragma once
// Limits of one DSP card by matrix size, read from "DSP.INI" beside the
// program (the defaults are written back on the first run).

namespace talmaro {

extern int DspIniVersion;
extern int DspMaxRouter;
extern int DspMaxVumeter;
extern int DspMaxOutputsByDSPVumeter;

void LoadDspLimits(bool is1024);

}  // namespace talmaro
