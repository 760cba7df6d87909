/*
 * Puts control units, VoIP channels and fuller frame addresses on top of a frame, with lines and
 * units in the book and card settings in the kernel. AddControlUnits needs BuildStandard() first,
 * for its logic lines and the digital card in slot 2; the other two use only what StartFrame sets
 * up. The two cards take slots 4 and 5, so both can be added to one frame. On each card the lines
 * are resized before physical lines are placed on them.
 */
#include <QString>
#include <utility>
#include <vector>

#include "database/udmKernel.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {

void ConfigFixture::AddControlUnits() {
  const int card = AddBoard(4, 17);
  ExecK(QStringLiteral("UPDATE QX417 SET CU1Enabled = -1, Messages = 4 WHERE IdBoard = ?"), {card});
  // Repeats the settings just stored: 4 messages, unit 1 on, unit 2 off. It must run before
  // AddPhysicLine, which looks for the card's kernel lines.
  inst.Kernel().ResizeQX417Lines(card, 4, true, false);
  const int micIn = AddPhysicLine(card, 1, 1, QStringLiteral("CU MIC"));
  const int lineIn = AddPhysicLine(card, 1, 2, QStringLiteral("CU LINE"));
  const int phonesOut = AddPhysicLine(card, 2, 1, QStringLiteral("CU PHONES"));
  // An IO line over an output: its signal comes back as a loopback input.
  const int talkOut = AddPhysicLine(boards.at(2), 2, 1, QStringLiteral("DIG OUT 1"));
  cuMic = AddLogicLine(QStringLiteral("Commentator Mic"), 1, {micIn});
  cuLine = AddLogicLine(QStringLiteral("Commentator Line"), 1, {lineIn}, QStringLiteral("COM LIN"));
  cuPhones = AddLogicLine(QStringLiteral("Commentator Phones"), 2, {phonesOut});
  studioTalk = AddLogicLine(QStringLiteral("Studio Talk"), 3, {talkOut});

  // Unit 1 builds its status from KRW 5, guest and line; unit 2 keeps its own.
  ExecB(
      QStringLiteral("INSERT INTO CU (IdCU, RackSlot, Interface, Name, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, "
                     "CUPosition, KRW, Status) VALUES (1, 4, 1, 'Booth 1', 1, 2, 0, 2, -1, -1, 12, 5, NULL)"));
  // The stored status is 92 characters long, the same digit throughout, while unit 1 has NULL.
  ExecB(QStringLiteral("INSERT INTO CU (IdCU, RackSlot, Interface, Name, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, "
                       "CUPosition, KRW, Status) VALUES (2, 4, 2, 'Booth 2', 2, 0, 0, 0, -1, 0, 0, 7, ?)"),
        {QString(92, QLatin1Char('5'))});
  // Keys 1, 2 and 5 (5 names a line the book does not have), the two IO
  // inputs and the IO output.
  for (const auto& [signal, line] : std::vector<std::pair<int, int>>{
           {1, cuMic}, {2, cdPlayer}, {5, 9999}, {22, cuLine}, {23, playout}, {24, cuPhones}})
    ExecB(QStringLiteral("INSERT INTO CUData (IdCU, IdSignal, IdPhysicLine) VALUES (1, ?, ?)"), {signal, line});
  ExecB(QStringLiteral("INSERT INTO CUData (IdCU, IdSignal, IdPhysicLine) VALUES (2, 21, ?)"), {cuLine});

  // The eight bound values skip the fixed 0 of Idcc_rgo, so cuPhones goes to Idcc_go and cuMic to
  // Idcc_fb.
  ExecB(QStringLiteral("INSERT INTO VCU (IdVCU, Idprg_go, Idprg_rgo, Idprg_fb, Prg_name, Idcc_go, Idcc_rgo, Idcc_fb, "
                       "CC_name, Idtb_go, Idtb_fb, Idis, is_gain, Idis2) "
                       "VALUES (1, ?, ?, ?, 'PGM 1', ?, 0, ?, 'CC 1', ?, ?, ?, 40, 0)"),
        {transmitter, studioTalk, playout, cuPhones, cuMic, monitor, cdPlayer, cuLine});
  // The opposite case to VCU 1: every line is 0 except Idis2, which VCU 1 leaves at 0.
  ExecB(QStringLiteral("INSERT INTO VCU (IdVCU, Idprg_go, Idprg_rgo, Idprg_fb, Prg_name, Idcc_go, Idcc_rgo, Idcc_fb, "
                       "CC_name, Idtb_go, Idtb_fb, Idis, is_gain, Idis2) "
                       "VALUES (2, 0, 0, 0, 'PGM 2', 0, 0, 0, 'CC 2', 0, 0, 0, 0, ?)"),
        {cdPlayer});
  ExecB(QStringLiteral("INSERT INTO ISIDs (ModeIS, Slot, IDL, LeftLine, LeftIOLine, IDR, RightLine, RightIOLine) "
                       "VALUES (-1, 4, 1, ?, ?, 2, ?, ?)"),
        {cuMic, cuPhones, cuLine, monitor});
  // Shares slot 4 with the row above, so it takes the ids 3 and 4 where that one has 1 and 2.
  ExecB(QStringLiteral("INSERT INTO ISIDs (ModeIS, Slot, IDL, LeftLine, LeftIOLine, IDR, RightLine, RightIOLine) "
                       "VALUES (0, 4, 3, ?, ?, 4, ?, ?)"),
        {cdPlayer, monitor, playout, transmitter});
  // The same pair as Idprg_go and Idprg_rgo of VCU 1.
  ExecB(QStringLiteral("INSERT INTO ISTalkover (Idprg_go, Idprog_sgo) VALUES (?, ?)"), {transmitter, studioTalk});
}

// Each channel's ports and address follow from its number: channel 3 gets local port 5004 + 2 * 2
// = 5008, an address ending in 23, and ports 6003 and 7003.
void ConfigFixture::AddVoIP() {
  const int card = AddBoard(5, 19);
  // Two channels give the two inputs and two outputs that the next four calls look up.
  inst.Kernel().ResizeQX419Lines(card, 2);
  AddPhysicLine(card, 1, 1, QStringLiteral("VOIP IN 1"));
  AddPhysicLine(card, 1, 2, QStringLiteral("VOIP IN 2"));
  AddPhysicLine(card, 2, 1, QStringLiteral("VOIP OUT 1"));
  AddPhysicLine(card, 2, 2, QStringLiteral("VOIP OUT 2"));
  ExecK(QStringLiteral("INSERT INTO MonCircuits (Name, AUDIO, SUMBUS) VALUES ('1', 0, -1)"));
  ExecK(QStringLiteral("INSERT INTO VCCU (Name) VALUES ('1')"));
  ExecK(QStringLiteral("INSERT INTO VCCU (Name) VALUES ('2')"));
  // Channels 1 and 2 have the card's lines; 3 to 7 take dummy lines.
  for (int channel = 1; channel <= 7; ++channel)
    ExecK(QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, IpIn, PortIn, IpOut, PortOut) "
                         "VALUES (5, ?, 1, ?, ?, ?, '0.0.0.0', ?)"),
          {channel, 5004 + 2 * (channel - 1), QStringLiteral("192.168.10.%1").arg(20 + channel), 6000 + channel,
           7000 + channel});
}

void ConfigFixture::AddFrameAddresses() {
  // Replaces the plain values from StartFrame. The gateway is three dots without a digit, a case
  // apart from the padded numbers.
  ExecK(QStringLiteral("UPDATE Rack SET IP2 = ' 192.168.01.002', ClusterIP = '10.1.1.5', Gateway = '...', "
                       "IPMask = '255.255.000.000' WHERE IDRACK = ?"),
        {idRack});
}

}  // namespace talmaro::test
