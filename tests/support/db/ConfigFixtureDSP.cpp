/*
 * Sets up DSP cards, codec data, process counts and external resources for a test by writing their
 * table rows directly.
 */
#include <gtest/gtest.h>

#include "database/SqlHelpers.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {

int ConfigFixture::AddDspCard(int slot, int workMode) {
  const int id = AddBoard(slot, 20);
  ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = ? WHERE IdBoard = ?"), {workMode, id});
  return id;
}

void ConfigFixture::SetCodecData(const std::vector<int>& ndata) {
  ExecB(QStringLiteral("DELETE FROM DSPData WHERE IdDSP = 5"));
  for (size_t i = 0; i < ndata.size(); ++i)
    ExecB(QStringLiteral("INSERT INTO DSPData (IdDSP, Line, Ndata) VALUES (5, ?, ?)"),
          {static_cast<int>(i) + 1, ndata[i]});
}

// The update has no WHERE, so it applies to the whole of HwConfig.
void ConfigFixture::SetProcesses(int reverb, int delay, int pitch, int eq, int compressor, int dlp, int maxConcurrent) {
  ExecB(QStringLiteral("UPDATE HwConfig SET NumReverb = ?, NumDelay = ?, NumPitch = ?, NumEQ = ?, NumCompressor = ?, "
                       "NumDLP = ?, NumNGate = 0, NumFilter = 0, MaxConcurrent = ?"),
        {reverb, delay, pitch, eq, compressor, dlp, maxConcurrent});
}

void ConfigFixture::ActivateResource(int idExternalResource) {
  ExecK(QStringLiteral("UPDATE ExternalResources SET Active = -1 WHERE IdExternalResource = ?"), {idExternalResource});
  // An UPDATE that matches no row is not an error, so the count catches an id that does not exist.
  EXPECT_EQ(SqlValue(inst.Engine().ConnKernel(),
                     QStringLiteral("SELECT COUNT(*) FROM ExternalResources WHERE IdExternalResource = ?"),
                     {idExternalResource})
                .toInt(),
            1);
}

}  // namespace talmaro::test
