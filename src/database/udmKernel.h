#pragma once
// The kernel data module: the hardware database (frames, boards, board
// models, the per-card settings tables, the kernel physical lines, GPIO
// resources, VoIP channels and the list of books) on the SQL engine's kernel
// connection. One instance per program, owned by the program's session.
//
// The module's operations, by subject:
//   - data sets, display texts and small lookups;
//   - frames, the master frame and the satellite modes of MADI cards;
//   - boards: the model list, the slot rules, adding, backup and deletion;
//   - kernel lines: the fixed line layout of each card family and resizing;
//   - the MADI master-line table and the gain check of the control program;
//   - books, linked kernel tables and the configuration stamp.
//
// Every operation that writes several statements makes one change of them:
// when one fails, the database is as it was before the operation.
// Operations that refuse (a slot that is taken, a frame that is still
// master) raise EKernelError with the translated message for the caller to
// show; database errors raise EDatabaseError.

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/CardModels.h"
#include "database/SqlHelpers.h"

namespace talmaro {

class TdmSQLEngine;

// A refusal of the kernel module; Message() is the translated text to show.
class EKernelError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// The address a frame is reached at: its cluster address, or its first
// controller's (IP1) when it has none (empty or "0.0.0.0"). The send, the
// frame's board list and every text that names a frame by its address use
// it.
QString FrameAddress(const QString& ip1, const QString& clusterIP);
// The same as an SQL expression over the Rack columns of the table Alias
// names in a statement ("R" for "FROM Rack R").
QString FrameAddressSql(const QString& alias);

// One data set of the module: a snapshot of a kernel table or query, read
// whole when opened (so no statement stays open on the kernel) and read
// again when reopened. Columns with a display text of their own show it.
class TKernelDataSet : public QSqlQueryModel {
 public:
  using DisplayText = std::function<QString(const QVariant&)>;
  TKernelDataSet(const QString& name, const QString& sql, QObject* parent = nullptr);

  const QString& Name() const { return name_; }
  const QString& Sql() const { return sql_; }
  bool Active() const { return active_; }
  // Runs the statement on the connection with its parameters bound in
  // order and reads every row; raises EDatabaseError.
  void Open(const QSqlDatabase& db, const QVariantList& values = {});
  void Close();
  // Reads the rows again when open.
  void Refresh();
  // The display text of a column (by name), from its stored value.
  void SetDisplayText(const QString& column, DisplayText text);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QString name_;
  QString sql_;
  QSqlDatabase db_;
  QVariantList values_;
  bool active_ = false;
  std::map<int, DisplayText> displayTexts_;
  std::map<QString, DisplayText> pendingTexts_;
};

// A board of a frame as the MADI line mapping reads it.
struct TFrameBoard {
  int IdRack = 0;
  int RackSlot = 0;
  int IdBoard = 0;
  int IdBoardModel = 0;
  // The larger of the model's NumInputs and NumOutputs.
  int MaxInputsOutputs = 0;
  // From the board's QXMADI row; false for other cards.
  bool Is64 = false;
  bool BackupMode = false;
};

// A MADI card of a frame with its two satellite links.
struct TFrameMadiBoard {
  int IdRack = 0;
  int RackSlot = 0;
  int IdBoard = 0;
  int IdBoardModel = 0;
  bool Is64 = false;
  bool BackupMode = false;
  // Far card and its interface of link 1 and 2 (-1 when none), with the frame
  // of the far card (-1 when none).
  int IdSatBoard1 = -1;
  int IdInterSatBoard1 = -1;
  bool InterMadi1 = false;
  int SatRack1 = -1;
  int IdSatBoard2 = -1;
  int IdInterSatBoard2 = -1;
  bool InterMadi2 = false;
  int SatRack2 = -1;
};

// One TDM position of a slave frame while the master-line table is rebuilt.
struct TSlaveTdmPosition {
  int IdBoardSlave = 0;
  int IdBoardSlaveModel = 0;
  bool IsBoardSlaveMIC = false;
};
// The TDM positions of the slave frames, by (frame, position).
using TSlaveTdmTable = std::map<std::pair<int, int>, TSlaveTdmPosition>;

class TdmKernel : public QObject {
 public:
  // Works on the given engine.
  explicit TdmKernel(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmKernel() override;

  // ---- Data sets, display texts and lookups -------------------------------

  // Opens (in this order tblRacks, tblRack, tblDSPFunctions, tblSystemEvents,
  // tblIOResources, tblBoard, tblVCCU, tblMonCircuit, tbVoIp, qryVoIP,
  // qryKernelPhysicalLines, tblExternalResources, qryBoard, tblBooks) or
  // closes the data sets, with the busy cursor meanwhile.
  void SetKernelTablesActive(bool active);
  bool KernelTablesActive() const { return tablesActive_; }
  // Closes and opens them again.
  void ReopenKernelTables();
  // A data set by its name (those above and the module's other tables and
  // queries: qryGenerateBoards, qryLineTypesToGain, qryMasterMADINumLineIsMIC,
  // tblQX401 ... tblQXRVLN, tblMAC, tblConsoles, qryQX417, qryQX419, qryIOs,
  // qryVoipBoards, qryVCCU, qryMonCircuit, qryMonAudioCir, qryMonAudioCirSum,
  // qryDSPFunctionsType, qrySystemEventsType, tbMainData, tbVersionHWConfig,
  // and the queries with parameters below); nullptr for an unknown name.
  // Those not opened by SetKernelTablesActive open on demand.
  TKernelDataSet* DataSet(const QString& name) const;
  // The queries with parameters, opened with them: the Ethernet cards not
  // linked to another multiplexer card than the one of link Link
  // (qryQX416Free), and the other boards of a model (qryBoardsSlot).
  TKernelDataSet* OpenQX416Free(int link);
  TKernelDataSet* OpenBoardsSlot(int boardModel, int idBoard);
  // Reads qryKernelPhysicalLines again when it is open (after its lines
  // changed).
  void RefreshKernelLines();

  // "R - %d" for the rear slots up to 21, "F - %d" with the slot less 20
  // above.
  static QString SlotName(int slot);
  // Codec text of a VoIP channel: 1 "G.711", 2 "G.722", otherwise "PCM".
  static QString VoipCodecText(int codec);

  // Active of an external resource; false when there is no such row.
  bool IsExternalResourceActive(int id);
  bool OptimizedCodecsActive();  // resource 2
  bool DspCardRoutingActive();   // resource 3
  bool HasAudioMonCircuits();
  // The sum of the messages of every commentary control unit card, 0 when
  // there is none.
  int SumQX417Messages();
  // A router interface row exists (any row at all when IdBoard is 0).
  bool CountQXRVLNInterfaces(int idBoard, int interfaceNo);
  // The kernel holds a local panel module (model 50).
  bool CountLocalPanelBoards();
  // Another frame than IdRack already uses Address as its cluster address.
  bool CountClusterIPUses(const QString& address, int idRack);
  // NumInputs and NumOutputs of a model, 0 and 0 when it does not exist.
  void GetModelLineCounts(int model, int& inputs, int& outputs);
  // The VoIP channels of a VoIP card's slot, on the given connection (the
  // kernel's when none is given).
  void DeleteVoipSlot(int slot, const QSqlDatabase& connection = QSqlDatabase());
  void DeleteVoipChannel(int slot, int channel);
  bool FindVoipChannel(int slot, int channel);
  // The kernel holds VoIP channels (the control program makes its VoIP
  // monitor only then).
  bool HasVoipChannels();
  // The kernel holds a high-speed router card (model 113).
  bool HasRVLNRouter();
  // The next free hardware id of a book: one above the highest, 1 for the
  // first.
  int NextBookHWId();

  // ---- Frames and the master frame ----------------------------------------

  // Deletes a frame with its boards (and all their rows), DSP functions and
  // frame links. First releases the slaves that hang on fewer than two MADI
  // links; raises EKernelError "Cannot delete Frame Master!" (nothing
  // changed) when the frame is still master of another.
  void DeleteFrame(int idRack);
  void DetachSlaveFrames(int idRack);
  // Makes the slave its own master when fewer than two MADI links name its
  // boards; errors are ignored.
  void DetachSlaveFrame(int idRackMaster, int idRackSlave);
  // The master frame: the one frame whose RACKS row names itself; -1 when
  // there is none or more than one.
  int GetMasterRackId();
  // The master's address (its ClusterIP, or IP1 when that is empty or
  // "0.0.0.0"); empty when there is no single master.
  QString GetMasterRackIP();
  // The master's name; empty when there are two masters or more.
  QString GetMasterRackName();
  // Port1 of the one frame at Address (IP1 or ClusterIP); 0 when none, 2000
  // when several frames share the address.
  int GetRackPortByIP(const QString& address);
  int GetMasterRackPort();
  // Makes IdRack the master of every frame link.
  void SetMasterRack(int idRack);
  // Points link 1 (or 2) of a MADI card at interface InterfaceOfSat of the
  // far card IdSatBoard; -1 removes the link.
  void SetMadiSatellite(int idBoard, int idSatBoard, int interfaceOfSat, bool link1);
  // The satellite boards of a frame (its MADI cards that some link names):
  // transport mode, or satellite mode with or without send/return.
  void SetFrameTransportMode(int idRack);
  void SetFrameSatelliteMode(int idRack, bool sendReturn);
  // A satellite board of the frame has neither or both modes set.
  bool FrameModeUndecided(int idRack);
  // 1 all in transport mode, 2 all in satellite mode, 0 none or mixed.
  int GetFrameMadiModes(int idRack);
  // Link of the multiplexer card linked to an Ethernet card, 0 when none.
  int GetQX415Link(int idBoard);

  // ---- Boards --------------------------------------------------------------

  // Appends the models the New Board dialog offers (all but 31 and 18, and 17
  // unless [SHOW] CU), ordered by Model; each item's text is Model, a blank,
  // Description and " %d Slot(s).".
  void LoadBoardModels(std::vector<TBoardModelItem>& items);
  // The same with only the DSP card (model 20).
  void LoadQX420Models(std::vector<TBoardModelItem>& items);
  // True when a board of NumSlots slots may be placed at Position (a rear
  // slot 1..21, or a front position 2..24 stored as Position + 20); raises
  // EKernelError "The rack slot range is %d to 21!" or "This rack slot is
  // used!" (translated) otherwise.
  bool ValidateRackSlot(int idRack, int position, int numSlots, bool rear);
  // Adds a board with its kernel lines, GPIO resources and default settings
  // rows; answers its IdBoard. An unknown model adds nothing and answers -1.
  int AddBoard(int idRack, int rackSlot, int boardModel);
  // Deletes a board and everything that belongs to it through the given
  // connection (the kernel's when none is given; the book connection reaches
  // the kernel attached to it); satellite links to it are cut.
  void DeleteBoardData(int idBoard, const QSqlDatabase& connection = QSqlDatabase());
  // Backup settings of a board. NewSlot 22 makes it a backup board (without
  // lines of its own); any other slot (0 automatic) makes it a normal board,
  // rebuilt with new lines when it was a backup board. Answers the board's
  // IdBoard afterwards (new when it was rebuilt). A backup board whose model
  // has no BoardModel row cannot be rebuilt: it stays as it was and the answer
  // is -1.
  int SetBoardBackup(int idRack, int rackSlot, int idBoard, int boardModel, int newSlot, bool wasBackup);
  // Backup group of a board; 0 clears it.
  void SetBoardBackupGroup(int idBoard, int group);
  // Adds a source (or target) MAC filter to an Ethernet card; false when it
  // already has 8 of that kind.
  bool AddMacEntry(int idBoard, const QString& macText, bool source);
  bool AddMacFilter(int idBoard, const QString& macText, bool source) { return AddMacEntry(idBoard, macText, source); }
  void InsertIOResource(int idBoard, int ioType, int ioNumber);
  // Default settings rows of the card families.
  void AddQX401Row(int idBoard, int lineNumber);
  void AddQX402Row(int idBoard, int lineNumber, bool forceFrequency);
  void AddQX403Row(int idBoard, int lineNumber);
  void AddQXMADIRow(int idBoard, int model);
  void AddQX413Row(int idBoard);
  void AddQX414Row(int idBoard);
  void AddQX415Row(int idBoard);
  void AddQX416Row(int idBoard);
  void AddQX417Row(int idBoard);
  void AddQX418Row(int idBoard);
  void AddQX419Row(int idBoard);
  // Not set up (-1); a card that already has its row keeps it.
  void AddQX420Row(int idBoard);

  // ---- Kernel lines --------------------------------------------------------

  void InsertKernelLine(int idBoard, int lineNumber, int lineStyle, int ioType);
  // Input/output pairs with the output at a fixed offset: the link card
  // (input + 1024), the AoIP cards (input + 64), the VoIP card (input + 20).
  void ResizeQX413Lines(int idBoard, int channels);
  void ResizeQX414Lines(int idBoard, int channels);
  void ResizeQX419Lines(int idBoard, int channels);
  // Multiplexer card: inputs 1..In, outputs 65..64+Out (style 5), and the
  // data pair 129/130 (style 6) while MaxBitRate is above 0.
  void ResizeQX415Lines(int idBoard, int inChannels, int outChannels, int maxBitRate);
  // Ethernet card: n data inputs and n outputs (style 6), n = BitRate / 192
  // rounded up.
  void ResizeQX416DataLines(int idBoard, int bitRate);
  void SetQX416MaxBitRate(int idBoard, int bitRate);
  // Gives the multiplexer card linked to an Ethernet card the bit rate and
  // lays out its lines again.
  void ApplyQX416BitRateToLinks(int idBoard, int bitRate);
  // Commentary control unit card: unit 1 (inputs 1-6, outputs 25-31), unit 2
  // (9-14, 33-39) and the message inputs from 17 (Messages rounded up to a
  // multiple of 4, at most 8).
  void ResizeQX417Lines(int idBoard, int messages, bool cu1Enabled, bool cu2Enabled);
  // Router card interface 1..5: inputs from (i - 1) x 1024 + 1, outputs
  // 5120 above.
  void ResizeQXRVLNInterfaceLines(int idBoard, int interfaceNo, int channels);
  // MADI card: interfaces switched on or off (Clear: the interface's state
  // changed; Lay: its lines are to be laid out) and the 64/56 mode.
  void UpdateQXMADILines(int idBoard, int model, bool clearIface1, bool clearIface2, bool layIface1, bool layIface2,
                         bool is64, bool modeChanged);
  void DeleteMadiLines(bool clearIface1, bool clearIface2, int model, int idBoard);
  void AddMadiLines(int idBoard, int model, bool is64, bool layIface2, bool layIface1);
  // The eight lines 57-64 of an interface that only the 64-channel mode has.
  void AddMadiModeLines(int idBoard, int model, bool iface1);
  void DeleteMadiModeLines(int idBoard, int model, bool iface1);
  // Brings a MADI interface used as a satellite link to Channels channels.
  void SetMadiChannelCount(int idBoard, int channels, int interfaceNo);
  // Channels laid out on a MADI interface: the larger of its input and
  // output line counts.
  int CountMadiLines(int idBoard, int interfaceNo);
  void AddMadiInterfaceLines(int idBoard, int count, int interfaceNo, int model);
  void DeleteMadiInterfaceLines(int idBoard, int channels, int interfaceNo, int model);
  // The board's model, -1 when there is no such board.
  int GetBoardModelOf(int idBoard);
  // Lines of a MADI card: 64 or 56 (models 11, 225), 128 or 112 (12, 226);
  // 0 for other models.
  static int MadiLineCount(int model, bool is64);

  // ---- MADI master-line table and satellite lookups ------------------------

  // Rebuilds MasterMADINumLineIsMIC: which slave frame, board and TDM
  // position every line of the master frame's MADI cards carries.
  void RebuildMadiMicTable();
  // Whether a kernel line is a microphone line: by model, or on a MADI card
  // by the master-line table.
  bool IsLineMic(int idBoard, int model, int lineNumber);
  // The slave model and TDM position a master MADI line carries; -1 when
  // none.
  int GetMadiSlaveBoardModel(int idBoard, int lineNumber);
  int GetMadiSlaveTdm(int idBoard, int lineNumber);
  // The MADI card whose link 1 or 2 points at interface Interface of the card
  // IdSatBoard, with the interface of its own that links (LinkInterface),
  // its 64-channel mode and model; -1 (outs untouched) when none.
  int FindMadiMaster(int idSatBoard, int interfaceNo, int& linkInterface, bool& is64, int& model);
  // The boards (every model; only the MADI models) of a frame in slot order;
  // nothing when they cannot be read.
  std::optional<std::vector<TFrameBoard>> OpenFrameBoards(int idRack);
  std::optional<std::vector<TFrameMadiBoard>> OpenFrameMadiBoards(int idRack);
  // The slave frames of a master; nothing when they cannot be read.
  std::optional<std::vector<int>> OpenSlaveRacks(int idRack);
  void ClearMadiMicTable();
  void InsertMadiMicRow(int idBoardMadiMaster, int lineNumber, int idRackSlave, int idBoardSlave, int slaveModel,
                        int slaveTdm, bool slaveIsMic);
  // The TDM positions of slave frame S, and the master lines that carry them.
  void FillSlaveTdmTable(int idRackSlave, TSlaveTdmTable& table);
  void MapMasterMadiLines(int idRackSlave, const TSlaveTdmTable& table);

  // Control program: whether the gain of a kernel line may be changed: 0 (with
  // the translated reason), 1 standard gain, 2 microphone gain. Raises
  // EKernelError when a satellite line's board cannot be found.
  int CheckGainChange(int idKernelLine, QString& reason);
  // The model of the board of satellite board IdSatBoard's frame that holds
  // TDM index Index (0-based; an output index is first reduced by the
  // satellite card's output base); -1 when the boards run out.
  int GetSatelliteBoardModel(int idSatBoard, int index, bool isOutput);
  // 64 for models 11 and 225, 128 for 12 and 226, else 0, of board IdBoard.
  int MadiOutputBase(int idBoard);

  // ---- Books, linked kernel tables and the configuration stamp -------------

  // Creates a book: a BOOKS row named "Unknown" (translated), its file
  // copied from the empty book template, opened on the book connection,
  // linked to the kernel and upgraded. Returns its IdBook.
  int AddBook();
  // Copies the file of book SourceId, or the empty book template for -1, to
  // the file of book TargetId, replacing it; FileName is the target's name.
  // A failing copy is not reported (and leaves the target as it was).
  void CopyBookFile(int sourceId, int targetId, QString& fileName);
  // Points the open book's link to the kernel at the kernel file in use
  // when it points elsewhere (or nowhere).
  void RelinkKernelTables();
  // Makes every kernel table reachable from the open book: with the kernel
  // attached as a whole, this is the attachment itself (made when missing).
  void CreateMissingKernelLinks();
  // Clears IsActive on every other book; the book list sets the chosen
  // book's own flag.
  void SetActiveBook(int idBook);
  // The IDBOOK of the first active book, 0 when there is none.
  int GetActiveBookId();
  // A new configuration stamp, and, when MarkBooksWait, every book marked
  // as waiting for a new configuration.
  void NewHardwareVersion(bool markBooksWait);
  // Stores NewConfigId in every row of VersionHWConfig.
  void StoreConfigId();
  // A new stamp: the CRC-32 (8 lowercase hex digits) of a new GUID's text;
  // empty when the digest fails.
  QString NewConfigId();
  // Sets Wait on every book.
  void SetAllBooksWait();

  // Called after a BOOKS row was written (the setup program refreshes its
  // tree of kernel and books).
  std::function<void()> OnBooksAfterPost;

 private:
  struct MadiMicRow {
    int slaveModel;
    int slaveTdm;
    bool isMic;
  };

  TdmSQLEngine& Engine() const;
  QSqlDatabase Kernel() const;
  void BooksAfterPost();
  void CreateDataSets();
  TKernelDataSet* AddDataSet(const QString& name, const QString& sql);
  // Pairs with an output offset (link, AoIP and VoIP cards).
  void ResizeOffsetPairs(int idBoard, int channels, int offset, int lineStyle);
  // Lines of one MADI interface (inputs from First) with their outputs at
  // First + Offset.
  void AddMadiBand(int idBoard, int first, int count, int outputOffset, int lineStyle);
  void DeleteBoardLines(const QSqlDatabase& db, int idBoard, const QString& condition, const QVariantList& values = {});
  int ModelLineStyle(int model);
  const std::unordered_map<qint64, MadiMicRow>& MadiMicRows();
  const MadiMicRow* FindMadiMicRow(int idBoard, int lineNumber);

  TdmSQLEngine* engine_;
  bool tablesActive_ = false;
  std::map<QString, TKernelDataSet*> dataSets_;
  // The master-line table as last read (empty until first asked).
  std::optional<std::unordered_map<qint64, MadiMicRow>> madiMic_;
};

}  // namespace talmaro
