#pragma once
// Limits of one DSP card by matrix size, read from "DSP.INI" beside the
// program (the defaults are written back on the first run).

namespace talmaro {

struct TDspLimits {
  int IniVersion = 2;
  int MaxRouter = 0;
  int MaxVumeter = 0;
  int MaxOutputsByDSPVumeter = 0;
};

// Reads the limits of that matrix size and answers them; the configuration
// generator and the card settings read the file again for each matrix size
// they meet.
TDspLimits LoadDspLimits(bool is1024);

}  // namespace talmaro
