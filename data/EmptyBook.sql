-- The book template "EmptyBook.zdb": the routing configuration database of
-- a new book in its oldest form. Every book is copied from it and then
-- brought to the current form by the book upgrade, which runs at every
-- open; the comment at each table names what the upgrade adds.
--
-- The book reaches the kernel tables (Board, KernelPhysicalLine, Users,
-- BOOKS, ...) through the kernel attached to its connection, so no table
-- here may carry the name of a kernel table. The views that read kernel
-- tables (vKernel_FullLineId, vBook_LogicLineMpxEncoding) live on the
-- connection as temporary views, made when the book is opened.
--
-- Conventions as in the kernel template: Booleans -1/0, dates ISO text,
-- counters never reused, global index names carry their table's name.

PRAGMA foreign_keys = OFF;
BEGIN;

---------------------------------------------------------------------------
-- Logic lines, physical lines and their layers.
---------------------------------------------------------------------------

-- Logic line types: 1 input, 2 output, 3 input/output, 4 conference,
-- 5 to 7 output kinds, 8 summing bus. The upgrade adds 9 "Test Line" and
-- 10 "VCCU Line".
CREATE TABLE LogicLineTypes (
  IdLogicLineType INTEGER NOT NULL CONSTRAINT PK_LOGICLINETYPES PRIMARY KEY,
  Description TEXT(30)
);
INSERT INTO LogicLineTypes VALUES (1, 'Input');
INSERT INTO LogicLineTypes VALUES (2, 'Output');
INSERT INTO LogicLineTypes VALUES (3, 'Input/Output');
INSERT INTO LogicLineTypes VALUES (4, 'Conference');
INSERT INTO LogicLineTypes VALUES (5, 'Mix Output');
INSERT INTO LogicLineTypes VALUES (6, 'Monitor Output');
INSERT INTO LogicLineTypes VALUES (7, 'Auxiliary Output');
INSERT INTO LogicLineTypes VALUES (8, 'Summing Bus');

-- Routing modes of an input logic line: how its layers pair with those of
-- an output line.
CREATE TABLE RoutingMode (
  IdRoutingMode INTEGER NOT NULL CONSTRAINT PK_ROUTINGMODE PRIMARY KEY,
  Description TEXT(30)
);
INSERT INTO RoutingMode VALUES (1, 'Use Layer');
INSERT INTO RoutingMode VALUES (2, 'Sum or Distribute');
INSERT INTO RoutingMode VALUES (3, 'Crossed Layers');

-- Signal types of physical lines; lines of different non-zero types never
-- pair.
CREATE TABLE SignalTypes (
  IdSignalType INTEGER NOT NULL CONSTRAINT PK_SIGNALTYPES PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  DoAudioProcess BIT
);

-- The lines operators route. IdLogicLine is given by the editor (highest +
-- 1); IdHwLogicLine and IdHwLogicIO are the hardware ids the configuration
-- build writes. The upgrade adds ActiveFade, FadeIn and FadeOut.
CREATE TABLE LogicLines (
  IdLogicLine INTEGER NOT NULL CONSTRAINT PK_LOGICLINES PRIMARY KEY,
  IdAccessProfile INTEGER,
  IdLogicLineType INTEGER,
  Alias TEXT(30),
  Name TEXT(30),
  LevelGain INTEGER,
  DisplayText TEXT(7),
  ShortDisplayText TEXT(4),
  IdRoutingMode INTEGER,
  AllowMixing BIT,
  VuMeters BIT,
  IdHwLogicLine INTEGER,
  IdHwLogicIO INTEGER
);
CREATE INDEX IX_LogicLines_HwLine ON LogicLines (IdHwLogicLine);
CREATE INDEX IX_LogicLines_HwIO ON LogicLines (IdHwLogicIO);

-- The book's physical lines, each on a kernel line (IdKernelLine refers to
-- the kernel's KernelPhysicalLine). The upgrade adds Gain, Codec,
-- Frequency, BitRate and Router.
CREATE TABLE PhysicLines (
  IdPhysicLine INTEGER NOT NULL CONSTRAINT PK_PHYSICLINES PRIMARY KEY AUTOINCREMENT,
  IdSignalType INTEGER,
  IdKernelLine INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  Blocked BIT,
  IOType INTEGER,
  IsMIC BIT
);
CREATE INDEX IX_PhysicLines_KernelLine ON PhysicLines (IdKernelLine);

-- The layers of a logic line: one physical line (or an internal resource
-- without one) per cross layer. The upgrade adds ProcessActive and IdVCCU.
CREATE TABLE PLLayers (
  IdLogicLine INTEGER NOT NULL,
  CrossLayer INTEGER NOT NULL,
  IdPhysicLine INTEGER,
  TdmPos INTEGER,
  TdmInPos INTEGER,
  CONSTRAINT PK_PLLAYERS PRIMARY KEY (IdLogicLine, CrossLayer)
);
CREATE INDEX IX_PLLayers_PhysicLine ON PLLayers (IdPhysicLine);
CREATE INDEX IX_PLLayers_CrossLayer ON PLLayers (CrossLayer);

-- Working groups and the lines, macros, salvos and panic functions offered
-- in each.
CREATE TABLE WorkingGroup (
  IdWorkingGroup INTEGER NOT NULL CONSTRAINT PK_WORKINGGROUP PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  Alias TEXT(30),
  IDVIEWPROPERTIES INTEGER
);
CREATE TABLE LogicLinesWG (
  IdLogicLine INTEGER NOT NULL,
  IdWorkingGroup INTEGER NOT NULL,
  CONSTRAINT PK_LOGICLINESWG PRIMARY KEY (IdLogicLine, IdWorkingGroup)
);
CREATE INDEX IX_LogicLinesWG_Group ON LogicLinesWG (IdWorkingGroup);

-- Links between logic lines and logic GPIO resources.
CREATE TABLE LogicLinesIOResources (
  IdLogicLine INTEGER NOT NULL,
  IdLogicIOResource INTEGER NOT NULL,
  IdUseMode INTEGER,
  CONSTRAINT PK_LOGICLINESIORESOURCES PRIMARY KEY (IdLogicLine, IdLogicIOResource)
);

---------------------------------------------------------------------------
-- Macros and salvos.
---------------------------------------------------------------------------

-- Macros; IdMacro is given by the editor (highest + 1).
CREATE TABLE Macros (
  IdMacro INTEGER NOT NULL CONSTRAINT PK_MACROS PRIMARY KEY,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  ShortDisplayText TEXT(4),
  HWMacro TEXT(255),
  AskConfirmation BIT,
  IdHwAction INTEGER
);
CREATE INDEX IX_Macros_HwAction ON Macros (IdHwAction);

-- Step types of macros: 1 crosspoint, 2 GPO activation, 3 macro execution,
-- 4 salvo (named "Salvo" by the upgrade).
CREATE TABLE MacroActionType (
  idMacroActionType INTEGER NOT NULL CONSTRAINT PK_MACROACTIONTYPE PRIMARY KEY,
  Name TEXT(30)
);
INSERT INTO MacroActionType VALUES (1, 'Crosspoint');
INSERT INTO MacroActionType VALUES (2, 'GPO Activation');
INSERT INTO MacroActionType VALUES (3, 'Macro Exec');
INSERT INTO MacroActionType VALUES (4, 'Salvo Exec');

-- The steps of a macro, in [Order].
CREATE TABLE MacroActions (
  IdAction INTEGER NOT NULL CONSTRAINT PK_MACROACTIONS PRIMARY KEY AUTOINCREMENT,
  IdMacro INTEGER,
  IdMacroActionType INTEGER,
  ActionData TEXT(255),
  [Order] INTEGER
);
CREATE INDEX IX_MacroActions_Macro ON MacroActions (IdMacro, [Order]);

CREATE TABLE MacrosWG (
  IdMacro INTEGER NOT NULL,
  IdWorkingGroup INTEGER NOT NULL,
  CONSTRAINT PK_MACROSWG PRIMARY KEY (IdMacro, IdWorkingGroup)
);

-- Salvos; IdSalvo is given by the editor (highest + 1).
CREATE TABLE Salvos (
  IdSalvo INTEGER NOT NULL CONSTRAINT PK_SALVOS PRIMARY KEY,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  AskConfirmation BIT,
  IdHwActionTake INTEGER,
  IdHwActionRelease INTEGER
);

-- The crosspoints of a salvo: Connect 0 connects, -1 releases; Protect 1
-- protects, 0 unprotects, 2 leaves as is.
CREATE TABLE SalvosContent (
  IdSalvo INTEGER NOT NULL,
  InputLine INTEGER NOT NULL,
  OutputLine INTEGER NOT NULL,
  Connect INTEGER,
  Protect INTEGER,
  [Order] INTEGER,
  CONSTRAINT PK_SALVOSCONTENT PRIMARY KEY (IdSalvo, InputLine, OutputLine)
);

CREATE TABLE SalvosWG (
  IdSalvo INTEGER NOT NULL,
  IdWorkingGroup INTEGER NOT NULL,
  CONSTRAINT PK_SALVOSWG PRIMARY KEY (IdSalvo, IdWorkingGroup)
);

---------------------------------------------------------------------------
-- GPIO resources, alarms, panic functions and crosspoint presets.
---------------------------------------------------------------------------

-- Activation modes of logic GPIO resources: 1 level, 2 pulse, 3 change.
CREATE TABLE IOActivationMode (
  IdIOActivationMode INTEGER NOT NULL CONSTRAINT PK_IOACTIVATIONMODE PRIMARY KEY,
  IOActivationModeDesc TEXT(30)
);
INSERT INTO IOActivationMode VALUES (1, 'Level');
INSERT INTO IOActivationMode VALUES (2, 'Pulse');
INSERT INTO IOActivationMode VALUES (3, 'Change');

-- Logic GPIO resources on the kernel's IO resources (IdIOResource). The
-- upgrade adds ConflictAction.
CREATE TABLE LogicIOResources (
  IdLogicIOResource INTEGER NOT NULL CONSTRAINT PK_LOGICIORESOURCES PRIMARY KEY AUTOINCREMENT,
  IdMacroToFire INTEGER,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  ActivationMode INTEGER,
  IdIOResource INTEGER,
  IdHwGPO INTEGER,
  Duration INTEGER,
  State INTEGER,
  Priority INTEGER
);

-- Alarms: a system event (IdEventSourceType, 11 audio modulation) and the
-- macros run when it starts and ends. The upgrade adds ConflictAction.
CREATE TABLE AlarmFunctions (
  IdAlarmFunction INTEGER NOT NULL CONSTRAINT PK_ALARMFUNCTIONS PRIMARY KEY AUTOINCREMENT,
  IdEventSourceType INTEGER,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  idMacroON INTEGER,
  idMacroOFF INTEGER,
  InitDelay INTEGER,
  EndDelay INTEGER,
  idSchedule INTEGER,
  EventData TEXT,
  IdHwEvent INTEGER
);

CREATE TABLE PanicFunctions (
  IdPanicFunction INTEGER NOT NULL CONSTRAINT PK_PANICFUNCTIONS PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  Alias TEXT(30),
  IdMacroToFire INTEGER,
  IdAccessProfile INTEGER
);
CREATE TABLE PanicFunctionsWG (
  IdPanicFunction INTEGER NOT NULL,
  IdWorkingGroup INTEGER NOT NULL,
  CONSTRAINT PK_PANICFUNCTIONSWG PRIMARY KEY (IdPanicFunction, IdWorkingGroup)
);

-- Crosspoints set when the configuration starts (presets), with the macros
-- fired on connection and disconnection.
CREATE TABLE CrossPointsCheck (
  IdCrossPointCheck INTEGER NOT NULL CONSTRAINT PK_CROSSPOINTSCHECK PRIMARY KEY AUTOINCREMENT,
  InputLine INTEGER,
  OutputLine INTEGER,
  idMacroOnConn INTEGER,
  idMacroOnDisc INTEGER,
  ConnectValue INTEGER,
  ProtectValue INTEGER,
  Gain INTEGER,
  IdAccessProfile INTEGER,
  InvertPhase BIT,
  Name TEXT(30),
  Alias TEXT(30)
);
CREATE INDEX IX_CrossPointsCheck_Lines ON CrossPointsCheck (InputLine, OutputLine);

-- Logical crosspoints of the older book form.
CREATE TABLE CrossPoints (
  InputLine INTEGER NOT NULL,
  OutputLine INTEGER NOT NULL,
  MacroConnected INTEGER,
  MacroDisconnected INTEGER,
  State INTEGER,
  Priority INTEGER,
  Protection INTEGER,
  GainLevel INTEGER,
  CONSTRAINT PK_CROSSPOINTS PRIMARY KEY (InputLine, OutputLine)
);

---------------------------------------------------------------------------
-- DSP settings and presets.
---------------------------------------------------------------------------

-- DSP capacity of the book: one row. The upgrade adds NumTest and NumDLP.
CREATE TABLE HwConfig (
  IdHwConfig INTEGER NOT NULL CONSTRAINT PK_HWCONFIG PRIMARY KEY AUTOINCREMENT,
  NumReverb INTEGER,
  NumDelay INTEGER,
  NumPitch INTEGER,
  NumEQ INTEGER,
  NumCompressor INTEGER,
  NumNGate INTEGER,
  NumFilter INTEGER,
  MaxConcurrent INTEGER,
  TotalProcesses INTEGER
);
INSERT INTO HwConfig VALUES (1, 0, 0, 0, 0, 0, 0, 0, 0, 0);

-- Preset tables by DSP type: 1 HPLHPFPRESET, 2 NGPRESET, 3 REVERBPRESET,
-- 4 DELAYPRESET, 5 PITCHPRESET, 6 EQPRESET, 11 COMPLIMIPRESET. The upgrade
-- adds TestPreset (14) and DLPPreset (9).
CREATE TABLE HPLHPFPRESET (
  IDHPLHPFPRESET INTEGER NOT NULL CONSTRAINT PK_HPLHPFPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE NGPRESET (
  IDNGPRESET INTEGER NOT NULL CONSTRAINT PK_NGPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE REVERBPRESET (
  IDREVERBPRESET INTEGER NOT NULL CONSTRAINT PK_REVERBPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE DELAYPRESET (
  IDDELAYPRESET INTEGER NOT NULL CONSTRAINT PK_DELAYPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE PITCHPRESET (
  IDPITCHPRESET INTEGER NOT NULL CONSTRAINT PK_PITCHPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE EQPRESET (
  IDEQPRESET INTEGER NOT NULL CONSTRAINT PK_EQPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);
CREATE TABLE COMPLIMIPRESET (
  IDCOMPLIMIPRESET INTEGER NOT NULL CONSTRAINT PK_COMPLIMIPRESET PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  DSPConfig TEXT(100),
  Description TEXT(30)
);

-- The DSP preset of each process of a logic line, in the older form of one
-- preset per line and process; the upgrade turns it into one preset per
-- layer (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active).
CREATE TABLE LogicLinePreset (
  IdLogicLine INTEGER NOT NULL,
  IdDSPType INTEGER NOT NULL,
  IdPreset INTEGER,
  Active BIT,
  CONSTRAINT PK_LogicLinePreset PRIMARY KEY (IdLogicLine, IdDSPType)
);

-- Stored DSP settings and their use by logic lines, layers and crosspoints.
CREATE TABLE DSPSETTING (
  IDDSPSETTING INTEGER NOT NULL CONSTRAINT PK_DSPSETTING PRIMARY KEY AUTOINCREMENT,
  IDDSPTYPE INTEGER,
  DSPCONFIG TEXT(100)
);
CREATE TABLE LogicLinesSettings (
  IDLOGICLINE INTEGER NOT NULL,
  IDDSPSETTING INTEGER NOT NULL,
  CONSTRAINT PK_LOGICLINESSETTINGS PRIMARY KEY (IDLOGICLINE, IDDSPSETTING)
);
CREATE TABLE LLLayersSettings (
  IDLOGICLINE INTEGER NOT NULL,
  IDDSPSETTING INTEGER NOT NULL,
  CROSSLAYER INTEGER NOT NULL,
  CONSTRAINT PK_LLLAYERSSETTINGS PRIMARY KEY (IDLOGICLINE, IDDSPSETTING, CROSSLAYER)
);
CREATE TABLE CROSSPOINTSETTING (
  IDCROSSPOINTSETTING INTEGER NOT NULL CONSTRAINT PK_CROSSPOINTSETTING PRIMARY KEY AUTOINCREMENT,
  INPUTLINE INTEGER,
  OUTPUTLINE INTEGER,
  IDACCESSPROFILE INTEGER,
  PREFADERGAIN INTEGER,
  FADERGAIN INTEGER,
  POSTFADERGAIN INTEGER
);
CREATE TABLE CROSSDSPSETTINGS (
  IDCROSSPOINTSETTING INTEGER NOT NULL,
  IDDSPSETTING INTEGER NOT NULL,
  CONSTRAINT PK_CROSSDSPSETTINGS PRIMARY KEY (IDCROSSPOINTSETTING, IDDSPSETTING)
);

---------------------------------------------------------------------------
-- Schedules.
---------------------------------------------------------------------------

-- What a schedule or task acts on: a crosspoint, a salvo, a macro or a GPO.
-- The upgrade adds IdActionTake and IdActionRelease.
CREATE TABLE ScheduleObject (
  IdObject INTEGER NOT NULL CONSTRAINT PK_SCHEDULEOBJECT PRIMARY KEY AUTOINCREMENT,
  IdSalvoGroup INTEGER,
  IdSalvo INTEGER,
  IdMacroGroup INTEGER,
  IdMacro INTEGER,
  InputGroup INTEGER,
  InputLine INTEGER,
  OutputGroup INTEGER,
  OutputLine INTEGER,
  Connected INTEGER,
  Protect INTEGER,
  IdIOResource INTEGER
);

-- Schedules: TimerType 1 interval, 2 monthly mask, 3 weekday mask; alarm
-- timers have isAlarm set.
CREATE TABLE Schedule (
  IdSchedule INTEGER NOT NULL CONSTRAINT PK_SCHEDULE PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  Alias TEXT(30),
  ValidStartTime DATETIME,
  ValidEndTime DATETIME,
  ActionStartTime DATETIME,
  ActionEndTime DATETIME,
  ConflictAction INTEGER,
  TimerType INTEGER,
  IntervalDay INTEGER,
  IntervalHour DATETIME,
  Monthly INTEGER,
  Weekday INTEGER,
  ObjectType INTEGER,
  IdAccessProfile INTEGER,
  IdObject INTEGER,
  IdHwSchedule INTEGER,
  isAlarm BIT
);

-- Occurrences of schedules; a row without IdSchedule is a one-off task.
CREATE TABLE ScheduleStatus (
  IdEvent INTEGER NOT NULL CONSTRAINT PK_SCHEDULESTATUS PRIMARY KEY AUTOINCREMENT,
  IdSchedule INTEGER,
  Name TEXT(30),
  Alias TEXT(30),
  Hold BIT,
  ActionStartTime DATETIME,
  ActionEndTime DATETIME,
  ConflictAction INTEGER,
  ObjectType INTEGER,
  IdAccessProfile INTEGER,
  IdObject INTEGER,
  IdHwScStatus INTEGER
);
CREATE INDEX IX_ScheduleStatus_Schedule ON ScheduleStatus (IdSchedule);

-- The controller's event log settings: one row (Active, the logged items).
CREATE TABLE SystemLog (
  Active BIT,
  Data TEXT
);

---------------------------------------------------------------------------
-- Connection status (operator program).
---------------------------------------------------------------------------

-- One row per logic pair (hardware ids) with something to show; emptied at
-- every connect of the book. A row is empty when not connected and both
-- priorities are -1, which is what a new row holds. The upgrade adds
-- IdColor, IdUser, DateTimeInfo, IdConnType and Comment.
CREATE TABLE StatusConnections (
  IdConnection INTEGER NOT NULL CONSTRAINT PK_STATUSCONNECTIONS PRIMARY KEY AUTOINCREMENT,
  InputLine INTEGER,
  OutputLine INTEGER,
  Connected BIT DEFAULT 0,
  ConnectPriority INTEGER DEFAULT -1,
  ProtectPriority INTEGER DEFAULT -1
);
CREATE INDEX IX_StatusConnections_Lines ON StatusConnections (InputLine, OutputLine);

-- The layers of a connection.
CREATE TABLE ConnectionLayer (
  IdLayer INTEGER NOT NULL CONSTRAINT PK_CONNECTIONLAYER PRIMARY KEY AUTOINCREMENT,
  idConnection INTEGER,
  CrossLayer INTEGER,
  INPUTLINE INTEGER,
  OUTPUTLINE INTEGER
);

---------------------------------------------------------------------------
-- Saved views of the operator program.
---------------------------------------------------------------------------

CREATE TABLE Views (
  IdSavedView INTEGER NOT NULL CONSTRAINT PK_VIEWS PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  ToolBar BIT,
  ConnectionPanel BIT,
  TbProgButtons BIT,
  tbAux BIT,
  Vumeters BIT,
  tbVumeter BIT,
  IdUser INTEGER
);

-- The users a view is offered to, and their default view.
CREATE TABLE UsersViews (
  IdSavedView INTEGER NOT NULL,
  IdUser INTEGER NOT NULL,
  IsDefault BIT,
  CONSTRAINT PK_USERSVIEWS PRIMARY KEY (IdSavedView, IdUser)
);

-- The windows of a saved view. The upgrade adds FieldDefs.
CREATE TABLE ViewForms (
  IdForm INTEGER NOT NULL CONSTRAINT PK_VIEWFORMS PRIMARY KEY AUTOINCREMENT,
  idSavedView INTEGER,
  IdFormStyle INTEGER,
  Name TEXT(100),
  Left INTEGER,
  Top INTEGER,
  Width INTEGER,
  Height INTEGER,
  State SMALLINT,
  Active BIT
);
CREATE INDEX IX_ViewForms_View ON ViewForms (idSavedView);

CREATE TABLE VIEWFIELDS (
  IdForm INTEGER NOT NULL,
  IdField INTEGER NOT NULL,
  Name TEXT(50),
  Caption TEXT(50),
  Color INTEGER,
  Width INTEGER,
  Visible BIT,
  [Order] INTEGER,
  CONSTRAINT PK_VIEWFIELDS PRIMARY KEY (IdForm, IdField)
);

CREATE TABLE ViewFilters (
  IdForm INTEGER NOT NULL,
  IdFilter INTEGER NOT NULL,
  Link INTEGER,
  Field TEXT(50),
  Condition TEXT(50),
  DISPLAYTEXT TEXT(100),
  CONSTRAINT PK_VIEWFILTERS PRIMARY KEY (IdForm, IdFilter)
);

-- Programmable buttons of a saved view. The upgrade adds CAPTION.
CREATE TABLE VIEWBUTTONS (
  IDSAVEDVIEW INTEGER NOT NULL,
  IDBUTTON INTEGER NOT NULL,
  POSITION INTEGER,
  VISIBLE BIT,
  SHORCUT TEXT(20),
  IDMACRO INTEGER,
  IDIMAGEINDEX INTEGER,
  CONSTRAINT PK_VIEWBUTTONS PRIMARY KEY (IDSAVEDVIEW, IDBUTTON)
);

-- The meters of a saved VU window.
CREATE TABLE ViewVuOptions (
  IDFORM INTEGER NOT NULL,
  IDLOGICLINE INTEGER NOT NULL,
  POSITION INTEGER,
  CONSTRAINT PK_VIEWVUOPTIONS PRIMARY KEY (IDFORM, IDLOGICLINE)
);

-- Tool bars of a saved crosspoint grid window.
CREATE TABLE ViewXYOptions (
  IdForm INTEGER NOT NULL CONSTRAINT PK_VIEWXYOPTIONS PRIMARY KEY,
  toolbar1 BIT,
  toolbar2 BIT
);

-- The lines of the crosspoint grid windows: saved with a view
-- (ViewXYSource, ViewXYDestination) and of the open windows (XYSource,
-- XYDestination). Rows are copied between them without a column list
-- (IdForm, Id, line).
CREATE TABLE ViewXYSource (
  IdForm INTEGER NOT NULL,
  Id INTEGER NOT NULL,
  Input INTEGER,
  CONSTRAINT PK_VIEWXYSOURCE PRIMARY KEY (IdForm, Id)
);
CREATE TABLE ViewXYDestination (
  IdForm INTEGER NOT NULL,
  Id INTEGER NOT NULL,
  Output INTEGER,
  CONSTRAINT PK_VIEWXYDESTINATION PRIMARY KEY (IdForm, Id)
);
CREATE TABLE XYSource (
  IdForm INTEGER NOT NULL,
  Id INTEGER NOT NULL,
  Input INTEGER,
  CONSTRAINT PK_XYSOURCE PRIMARY KEY (IdForm, Id)
);
CREATE TABLE XYDestination (
  IdForm INTEGER NOT NULL,
  Id INTEGER NOT NULL,
  Output INTEGER,
  CONSTRAINT PK_XYDESTINATION PRIMARY KEY (IdForm, Id)
);

---------------------------------------------------------------------------
-- XY panels and intercom consoles of the book.
---------------------------------------------------------------------------

-- The book's XY panels on the kernel's panels (idKXYPanel).
CREATE TABLE XYPanel (
  idXYPanel INTEGER NOT NULL CONSTRAINT PK_XYPANEL PRIMARY KEY AUTOINCREMENT,
  idKXYPanel INTEGER,
  IdAccessProfile INTEGER,
  Name TEXT(30),
  Alias TEXT(30)
);

-- Users of a panel; rows are written without a column list (panel, user).
CREATE TABLE XYPanelUsers (
  idXYPanel INTEGER NOT NULL,
  idUser INTEGER NOT NULL,
  CONSTRAINT PK_XYPANELUSERS PRIMARY KEY (idXYPanel, idUser)
);

-- Key types of panel keys: 1 salvo, 2 macro, 3 input line, 4 output line,
-- 5 user.
CREATE TABLE PanelKeyType (
  idPanelKeyType INTEGER NOT NULL CONSTRAINT PK_PANELKEYTYPE PRIMARY KEY,
  Name TEXT(30)
);
INSERT INTO PanelKeyType VALUES (1, 'Salvo');
INSERT INTO PanelKeyType VALUES (2, 'Macro');
INSERT INTO PanelKeyType VALUES (3, 'Input Line');
INSERT INTO PanelKeyType VALUES (4, 'Output Line');
INSERT INTO PanelKeyType VALUES (5, 'User');

CREATE TABLE PanelKey (
  IdKey INTEGER NOT NULL CONSTRAINT PK_PANELKEY PRIMARY KEY AUTOINCREMENT,
  idPanelKeyType INTEGER,
  idAction INTEGER
);

-- Page types of panel pages: 1 salvos, 2 macros, 3 inputs, 4 outputs,
-- 5 idle, 6 user page.
CREATE TABLE PanelPageType (
  IdPanelPageType INTEGER NOT NULL CONSTRAINT PK_PANELPAGETYPE PRIMARY KEY,
  Name TEXT(30)
);
INSERT INTO PanelPageType VALUES (1, 'Salvos');
INSERT INTO PanelPageType VALUES (2, 'Macros');
INSERT INTO PanelPageType VALUES (3, 'Inputs');
INSERT INTO PanelPageType VALUES (4, 'Outputs');
INSERT INTO PanelPageType VALUES (5, 'Idle');
INSERT INTO PanelPageType VALUES (6, 'User');

-- A page of twelve keys of a panel (and user; none for panel-wide pages).
CREATE TABLE PanelPage (
  IdPanelPage INTEGER NOT NULL CONSTRAINT PK_PANELPAGE PRIMARY KEY AUTOINCREMENT,
  idXYPanel INTEGER,
  idUser INTEGER,
  idPanelPageType INTEGER,
  Key0 INTEGER,
  Key1 INTEGER,
  Key2 INTEGER,
  Key3 INTEGER,
  Key4 INTEGER,
  Key5 INTEGER,
  Key6 INTEGER,
  Key7 INTEGER,
  Key8 INTEGER,
  Key9 INTEGER,
  Key10 INTEGER,
  Key11 INTEGER
);

-- The lines, macros and salvos a panel user reaches, in [Order].
CREATE TABLE PanelLines (
  idXYPanel INTEGER NOT NULL,
  idUser INTEGER NOT NULL,
  idLogicLine INTEGER NOT NULL,
  [Order] INTEGER,
  CONSTRAINT PK_PANELLINES PRIMARY KEY (idXYPanel, idUser, idLogicLine)
);
CREATE TABLE PanelMacros (
  idXYPanel INTEGER NOT NULL,
  idUser INTEGER NOT NULL,
  idMacro INTEGER NOT NULL,
  [Order] INTEGER,
  CONSTRAINT PK_PANELMACROS PRIMARY KEY (idXYPanel, idUser, idMacro)
);
CREATE TABLE PanelSalvos (
  idXYPanel INTEGER NOT NULL,
  idUser INTEGER NOT NULL,
  idSalvo INTEGER NOT NULL,
  [Order] INTEGER,
  CONSTRAINT PK_PANELSALVOS PRIMARY KEY (idXYPanel, idUser, idSalvo)
);

-- Intercom consoles of the book.
CREATE TABLE DMConsole (
  IdDMConsole INTEGER NOT NULL CONSTRAINT PK_DMCONSOLE PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30)
);

---------------------------------------------------------------------------
-- Layer pairing of crosspoints. Both views give, for every input logic
-- line (types 1, 3, 4, 8, 9) and output logic line (types 2, 3, 4, 5, 8),
-- the pairs of their layers; the readers choose one by the input's routing
-- mode and filter by the two lines. A layer without a physical line gives
-- null physical columns.
---------------------------------------------------------------------------

-- Routing mode 1 (and conference inputs towards plain outputs): layers of
-- equal CrossLayer pair.
CREATE VIEW vBook_CrossLayerUseLayer (
  InputIdHwLogicLine, InputIdPhysicLine, InputTDMPos, InputCrossLayer, InputIdSignalType,
  InputIdRoutingMode, InputIOType, InputTdmInPos, InputKernelLine, InputIdLogicLine,
  InputLogicLineType, InputAllowMixing,
  OutputIdHwLogicLine, OutputIdPhysicLine, OutputTDMPos, OutputCrossLayer, OutputIdSignalType,
  OutputIOType, OutputTdmInPos, OutputKernelLine, OutputIdLogicLine, OutputLogicLineType,
  OutputAllowMixing) AS
SELECT CASE WHEN li.IdLogicLineType IN (1, 9) THEN li.IdHwLogicLine ELSE li.IdHwLogicIO END,
       lyi.IdPhysicLine, lyi.TdmPos, lyi.CrossLayer, pi.IdSignalType,
       li.IdRoutingMode, pi.IOType, lyi.TdmInPos, pi.IdKernelLine, li.IdLogicLine,
       li.IdLogicLineType, li.AllowMixing,
       lo.IdHwLogicLine, lyo.IdPhysicLine, lyo.TdmPos, lyo.CrossLayer, po.IdSignalType,
       po.IOType, lyo.TdmInPos, po.IdKernelLine, lo.IdLogicLine, lo.IdLogicLineType,
       lo.AllowMixing
FROM LogicLines li
JOIN PLLayers lyi ON lyi.IdLogicLine = li.IdLogicLine
LEFT JOIN PhysicLines pi ON pi.IdPhysicLine = lyi.IdPhysicLine
JOIN PLLayers lyo ON lyo.CrossLayer = lyi.CrossLayer
JOIN LogicLines lo ON lo.IdLogicLine = lyo.IdLogicLine
LEFT JOIN PhysicLines po ON po.IdPhysicLine = lyo.IdPhysicLine
WHERE li.IdLogicLineType IN (1, 3, 4, 8, 9)
  AND lo.IdLogicLineType IN (2, 3, 4, 5, 8)
ORDER BY li.IdLogicLine, lo.IdLogicLine, lyi.CrossLayer, lyo.CrossLayer;

-- Routing mode 2 (sum or distribute): layers of equal CrossLayer pair; an
-- input layer whose number the output line lacks pairs with every output
-- layer, and an output layer whose number the input line lacks with every
-- input layer.
CREATE VIEW vBook_CrossLayerSumOrDist (
  InputIdHwLogicLine, InputIdPhysicLine, InputTDMPos, InputCrossLayer, InputIdSignalType,
  InputIdRoutingMode, InputIOType, InputTdmInPos, InputKernelLine, InputIdLogicLine,
  InputLogicLineType, InputAllowMixing,
  OutputIdHwLogicLine, OutputIdPhysicLine, OutputTDMPos, OutputCrossLayer, OutputIdSignalType,
  OutputIOType, OutputTdmInPos, OutputKernelLine, OutputIdLogicLine, OutputLogicLineType,
  OutputAllowMixing) AS
SELECT CASE WHEN li.IdLogicLineType IN (1, 9) THEN li.IdHwLogicLine ELSE li.IdHwLogicIO END,
       lyi.IdPhysicLine, lyi.TdmPos, lyi.CrossLayer, pi.IdSignalType,
       li.IdRoutingMode, pi.IOType, lyi.TdmInPos, pi.IdKernelLine, li.IdLogicLine,
       li.IdLogicLineType, li.AllowMixing,
       lo.IdHwLogicLine, lyo.IdPhysicLine, lyo.TdmPos, lyo.CrossLayer, po.IdSignalType,
       po.IOType, lyo.TdmInPos, po.IdKernelLine, lo.IdLogicLine, lo.IdLogicLineType,
       lo.AllowMixing
FROM LogicLines li
JOIN PLLayers lyi ON lyi.IdLogicLine = li.IdLogicLine
LEFT JOIN PhysicLines pi ON pi.IdPhysicLine = lyi.IdPhysicLine
JOIN LogicLines lo
JOIN PLLayers lyo ON lyo.IdLogicLine = lo.IdLogicLine
LEFT JOIN PhysicLines po ON po.IdPhysicLine = lyo.IdPhysicLine
WHERE li.IdLogicLineType IN (1, 3, 4, 8, 9)
  AND lo.IdLogicLineType IN (2, 3, 4, 5, 8)
  AND (lyo.CrossLayer = lyi.CrossLayer
       OR NOT EXISTS (SELECT 1 FROM PLLayers x
                      WHERE x.IdLogicLine = lo.IdLogicLine AND x.CrossLayer = lyi.CrossLayer)
       OR NOT EXISTS (SELECT 1 FROM PLLayers y
                      WHERE y.IdLogicLine = li.IdLogicLine AND y.CrossLayer = lyo.CrossLayer))
-- The order of the live model: first each input layer with its partners,
-- then each output layer that only the second rule pairs, with its inputs.
ORDER BY li.IdLogicLine, lo.IdLogicLine,
  CASE WHEN lyo.CrossLayer = lyi.CrossLayer
         OR NOT EXISTS (SELECT 1 FROM PLLayers x
                        WHERE x.IdLogicLine = lo.IdLogicLine AND x.CrossLayer = lyi.CrossLayer)
       THEN lyi.CrossLayer * 65536 + lyo.CrossLayer
       ELSE 4294967296 + lyo.CrossLayer * 65536 + lyi.CrossLayer END;

COMMIT;
