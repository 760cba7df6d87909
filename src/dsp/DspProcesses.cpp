/*
 * Looks up the constant process table by protocol number or by book DSP type, and converts between
 * the two numbers through those lookups. A failed lookup gives nullptr, which the converters turn
 * into -1. The rows live in static storage, so callers keep pointers without owning them.
 */
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {

// A row's place must equal its Protocol, because DspProcessByProtocol indexes the array directly.
// DLP shares bytes 3..8 with COMPRESSOR.
constexpr TDspProcess kProcesses[DspProcessCount] = {
    {0, "PROCESS", -1, -1, -1, -1, -1, -1, nullptr, nullptr, ""},
    {1, "TEST", 14, 0, 2, -1, -1, 0, "TestPreset", "TfmDSPTest", "Test Tone Generator"},
    {2, "COMPRESSOR", 11, 3, 8, -1, -1, 3, "COMPLIMIPRESET", "TfmDSPCompLimiter", "DSP Compressor / Limiter"},
    {3, "NOISEGATE", 2, 9, 14, -1, -1, 9, "NGPRESET", "TfmDSPNoiseGate", "Noise Gate"},
    {4, "DELAY", 4, 15, 19, -1, -1, 15, "DELAYPRESET", "TfmDSPDelay", "Delay"},
    {5, "REVERB", 3, 20, 24, -1, -1, 20, "REVERBPRESET", "TfmDSPReverb", "DSP Reverb"},
    {6, "PITCHSCALING", 5, 25, 28, -1, -1, 25, "PITCHPRESET", "TfmDSPPitch", "Pitch Scaling"},
    {7, "EQUALIZER", 6, 29, 41, -1, -1, 29, "EQPRESET", "TfmDSPEQ", "DSP Equalizer"},
    {8, "FILTER", 1, 42, 44, -1, -1, 42, "HPLHPFPRESET", "TfmDSPHLPF", "DSP High/Low Pass Filter"},
    {9, "DLP", 9, 3, 8, 45, 68, 3, "DLPPreset", "TfmDSPDLP", "DLP"},
};

}  // namespace

const TDspProcess* DspProcesses() { return kProcesses; }

const TDspProcess* DspProcessByProtocol(int protocol) {
  if (protocol < 0 || protocol >= DspProcessCount) return nullptr;
  return &kProcesses[protocol];
}

const TDspProcess* DspProcessByType(int idDspType) {
  // Row 0 stores type -1; without this test a "none" type would find it and convert to protocol 0.
  if (idDspType < 0) return nullptr;
  for (const TDspProcess& p : kProcesses)
    if (p.IdDSPType == idDspType) return &p;
  return nullptr;
}

int DspTypeToProtocol(int idDspType) {
  const TDspProcess* p = DspProcessByType(idDspType);
  return p ? p->Protocol : -1;
}

int DspProtocolToType(int protocol) {
  const TDspProcess* p = DspProcessByProtocol(protocol);
  return p ? p->IdDSPType : -1;
}

}  // namespace talmaro
