-- The kernel template "EmptyKernel.zdb": the hardware database of a fresh
-- installation in its oldest form. Every connect of the kernel runs the
-- kernel upgrade, which adds the tables, columns and reference rows of the
-- later card families and features; so this script holds only what came
-- before them, and a comment at each table names what the upgrade adds.
--
-- Conventions of both templates:
--   - A Boolean (BIT) holds -1 for true and 0 for false.
--   - Dates (DATETIME) are ISO text, "yyyy-mm-dd hh:mm:ss".
--   - A counter is an INTEGER PRIMARY KEY AUTOINCREMENT: its values are never
--     reused, as the programs rely on.
--   - Key names follow the programs' own (PK_..., fk_...). Constraint names
--     are local to their table; index names are global, so every index here
--     names its table.

PRAGMA foreign_keys = OFF;
BEGIN;

---------------------------------------------------------------------------
-- Security: access profiles, masks, users, groups and action rights.
---------------------------------------------------------------------------

-- An access profile: permission masks for the operator program (operate
-- masks) and the setup program (setup masks), priorities and flags.
CREATE TABLE AccessProfile (
  IdAccessProfile INTEGER NOT NULL CONSTRAINT PK_ACCESSPROFILE PRIMARY KEY AUTOINCREMENT,
  Active BIT NOT NULL,
  IgnorePermission BIT NOT NULL,
  OperatePriority INTEGER,
  SetupPriority INTEGER
);
-- Profile 1 belongs to the default user, profile 2 to the administrators'
-- group; profile 1 is also the fallback of a user without a profile.
INSERT INTO AccessProfile VALUES (1, -1, 0, 31, 1);
INSERT INTO AccessProfile VALUES (2, -1, 0, 31, 1);

-- A permission mask. Despite its name, IdAccessProfile holds the mask's name.
CREATE TABLE Masks (
  IdMask INTEGER NOT NULL CONSTRAINT PK_MASKS PRIMARY KEY AUTOINCREMENT,
  IdAccessProfile TEXT(255) NOT NULL
);

-- The operate masks of a profile; rows are written without a column list
-- (profile, mask).
CREATE TABLE OperateMasks (
  IdAccessProfile INTEGER NOT NULL,
  IdMask INTEGER NOT NULL,
  CONSTRAINT PK_OPERATEMASKS PRIMARY KEY (IdAccessProfile, IdMask)
);

-- The setup masks of a profile (profile, mask).
CREATE TABLE SetupMasks (
  IdAccessProfile INTEGER NOT NULL,
  IdMask INTEGER NOT NULL,
  CONSTRAINT PK_SETUPMASKS PRIMARY KEY (IdAccessProfile, IdMask)
);

-- The users. Password is scrambled (two capital letters per character).
-- The upgrade adds HOST, EUSER, EPWD and DESTEMAIL (alarm e-mail account).
CREATE TABLE Users (
  IdUser INTEGER NOT NULL CONSTRAINT PK_USERS PRIMARY KEY AUTOINCREMENT,
  UserName TEXT(30) NOT NULL,
  Password TEXT(40),
  IdLanguage SMALLINT,
  IdAccessProfile INTEGER,
  IdHwUser INTEGER,
  Description TEXT(30)
);
CREATE INDEX IX_Users_UserName ON Users (UserName);
-- User 1, the default user: "Admin" with an empty password, member of the
-- administrators' group, as the security editor stores a user it makes: the
-- first language of the dictionary (1, English) and the empty password as a
-- single blank. The security editor sets the real password.
INSERT INTO Users VALUES (1, 'Admin', ' ', 1, 1, NULL, 'Administrator');

-- The groups. Group 1 holds the users allowed to log on to TalmaroSetup.
CREATE TABLE Groups (
  IdGroup INTEGER NOT NULL CONSTRAINT PK_GROUPS PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30) NOT NULL,
  IdAccessProfile INTEGER,
  idHWGroup INTEGER
);
INSERT INTO Groups VALUES (1, 'Admins', 2, NULL);

-- Group membership; rows are written without a column list (group, user).
CREATE TABLE UsersGroup (
  IdGroup INTEGER NOT NULL,
  IdUser INTEGER NOT NULL,
  CONSTRAINT PK_USERSGROUP PRIMARY KEY (IdGroup, IdUser)
);
CREATE INDEX IX_UsersGroup_User ON UsersGroup (IdUser);
INSERT INTO UsersGroup VALUES (1, 1);

-- The numbered program functions that users and groups are granted.
-- The upgrade names actions 3 and 15 as the programs show them today.
CREATE TABLE Actions (
  IdAction INTEGER NOT NULL CONSTRAINT PK_ACTIONS PRIMARY KEY,
  Name TEXT(30)
);
INSERT INTO Actions VALUES (0, 'Open Connection List');
INSERT INTO Actions VALUES (1, 'Open Logical XY View');
INSERT INTO Actions VALUES (2, 'Open Schedule View');
INSERT INTO Actions VALUES (3, 'Schedule Status');
INSERT INTO Actions VALUES (4, 'Open Log View');
INSERT INTO Actions VALUES (5, 'Open Alarm View');
INSERT INTO Actions VALUES (6, 'Open Vumeter View');
INSERT INTO Actions VALUES (7, 'Close Views');
INSERT INTO Actions VALUES (8, 'Move Views');
INSERT INTO Actions VALUES (9, 'Resize Views');
INSERT INTO Actions VALUES (10, 'Programmable Buttons');
INSERT INTO Actions VALUES (11, 'Open Saved View');
INSERT INTO Actions VALUES (12, 'Save View');
INSERT INTO Actions VALUES (13, 'Tool Bar');
INSERT INTO Actions VALUES (14, 'Connection Panel');
INSERT INTO Actions VALUES (15, 'Active Vumeters');
INSERT INTO Actions VALUES (16, 'Crosspoint Vumeters');
INSERT INTO Actions VALUES (17, 'Change User');
INSERT INTO Actions VALUES (19, 'Refresh Views');
INSERT INTO Actions VALUES (20, 'Programmable Keys');
INSERT INTO Actions VALUES (21, 'Edit Security');
INSERT INTO Actions VALUES (22, 'Synchronize Hardware');
INSERT INTO Actions VALUES (23, 'Edit Books');
INSERT INTO Actions VALUES (25, 'Set Active Book');
INSERT INTO Actions VALUES (27, 'Read Frame Configuration');
INSERT INTO Actions VALUES (28, 'Send Configuration');

-- Actions granted to a user; rows are written without a column list
-- (user, action). A user without rows holds every action.
CREATE TABLE UserActions (
  idUser INTEGER NOT NULL,
  idAction INTEGER NOT NULL,
  CONSTRAINT PK_USERACTIONS PRIMARY KEY (idUser, idAction)
);

-- Actions granted to a group.
CREATE TABLE GroupActions (
  idGroup INTEGER NOT NULL,
  idAction INTEGER NOT NULL,
  CONSTRAINT PK_GROUPACTIONS PRIMARY KEY (idGroup, idAction)
);

---------------------------------------------------------------------------
-- Frames.
---------------------------------------------------------------------------

-- One row per frame (rack). The upgrade adds IDHWFrame, the NTP columns
-- (NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone), Gateway,
-- IPMask, McIP, McPort, and the engine adds ClusterIP and ClusterPort.
CREATE TABLE Rack (
  IDRACK INTEGER NOT NULL CONSTRAINT PK_RACK PRIMARY KEY AUTOINCREMENT,
  NAME TEXT(30),
  ALIAS TEXT(50),
  IP1 TEXT(15),
  IP2 TEXT(15),
  Port1 INTEGER,
  Port2 INTEGER,
  Portvu1 INTEGER,
  Portvu2 INTEGER
);

-- Frame links: (master, slave); the master frame has the row (m, m).
-- Rows are written without a column list (master, slave).
CREATE TABLE RACKS (
  IdMasterRack INTEGER NOT NULL,
  IdSlaveRack INTEGER NOT NULL,
  CONSTRAINT PK_RACKS PRIMARY KEY (IdMasterRack, IdSlaveRack)
);
CREATE INDEX IX_RACKS_Slave ON RACKS (IdSlaveRack);

-- DSP functions of a frame.
CREATE TABLE DSPFUNCTIONS (
  IdDSPFunction INTEGER NOT NULL CONSTRAINT PK_DSPFUNCTIONS PRIMARY KEY AUTOINCREMENT,
  IdRack INTEGER,
  IdDSPType INTEGER
);

-- The DSP process types by their database number.
CREATE TABLE DSPFunctionsType (
  IDDSPTYPE INTEGER NOT NULL CONSTRAINT PK_DSPFUNCTIONSTYPE PRIMARY KEY,
  DESCRIPTION TEXT(30)
);
INSERT INTO DSPFunctionsType VALUES (1, 'LP/HP');
INSERT INTO DSPFunctionsType VALUES (2, 'Noise Gate');
INSERT INTO DSPFunctionsType VALUES (3, 'Reverb');
INSERT INTO DSPFunctionsType VALUES (4, 'Delay');
INSERT INTO DSPFunctionsType VALUES (5, 'Pitch');
INSERT INTO DSPFunctionsType VALUES (6, 'Equalizer');
INSERT INTO DSPFunctionsType VALUES (7, 'Phase Rev');
INSERT INTO DSPFunctionsType VALUES (9, 'DLP');
INSERT INTO DSPFunctionsType VALUES (10, 'Gain');
INSERT INTO DSPFunctionsType VALUES (11, 'Com/Lim');
INSERT INTO DSPFunctionsType VALUES (14, 'Test');

-- Intercom consoles.
CREATE TABLE CONSOLES (
  IDKDMCONSOLE INTEGER NOT NULL CONSTRAINT PK_CONSOLES PRIMARY KEY,
  IP TEXT(15),
  NUMMODULES INTEGER,
  Name TEXT(30)
);

-- XY panels of the hardware (the books refer to them by IDKXYPANEL).
CREATE TABLE XYPANELS (
  IDKXYPANEL INTEGER NOT NULL CONSTRAINT PK_XYPANELS PRIMARY KEY AUTOINCREMENT,
  IP TEXT(15),
  MASK TEXT(15),
  Gateway TEXT(15),
  Name TEXT(30),
  PanelModel TEXT(30)
);

---------------------------------------------------------------------------
-- Boards, board models and lines.
---------------------------------------------------------------------------

-- Line styles of kernel lines and board models. The upgrade adds styles 5
-- to 8.
CREATE TABLE LineStyles (
  IdLineStyle INTEGER NOT NULL CONSTRAINT PK_LINESTYLES PRIMARY KEY,
  Description TEXT(50)
);
INSERT INTO LineStyles VALUES (0, 'No Audio');
INSERT INTO LineStyles VALUES (1, 'Analogue Audio');
INSERT INTO LineStyles VALUES (2, 'Digital Audio');
INSERT INTO LineStyles VALUES (3, 'Microphone Audio');
INSERT INTO LineStyles VALUES (4, 'MADI Audio');

-- Board models (card families). The upgrade adds the models of the later
-- cards (8 to 10, 13 to 19, 24, 50, 113, 225, 226) and corrects texts and
-- GPI counts.
CREATE TABLE BoardModel (
  IdBoardModel INTEGER NOT NULL CONSTRAINT PK_BOARDMODEL PRIMARY KEY,
  IdLineStyle INTEGER,
  Model TEXT(20),
  Description TEXT(150),
  NumGPI INTEGER,
  NumGPO INTEGER,
  NumInputs INTEGER,
  NumOutputs INTEGER,
  NumSlots INTEGER
);
--                              style  model     description                                         GPI GPO  in out slots
INSERT INTO BoardModel VALUES (1,   1, 'QX401',  'Analogue Lines Module.',                             0, 0,   4,   4, 1);
INSERT INTO BoardModel VALUES (2,   2, 'QX402',  '8 Digital Lines Input/Output Module.',               0, 0,   8,   8, 1);
INSERT INTO BoardModel VALUES (3,   3, 'QX403',  '4 Microphone/Line Input/Output Module.',             0, 0,   4,   4, 1);
INSERT INTO BoardModel VALUES (4,   1, 'QX401I', '8 Analogue Lines Input Module.',                     0, 0,   8,   0, 1);
INSERT INTO BoardModel VALUES (5,   1, 'QX401O', '8 Analogue Lines Output Module.',                    0, 0,   0,   8, 1);
INSERT INTO BoardModel VALUES (6,   2, 'QX402I', '8 Digital Lines Input Module.',                      0, 0,   8,   0, 1);
INSERT INTO BoardModel VALUES (7,   2, 'QX402O', '8 Digital Lines Output Module.',                     0, 0,   0,   8, 1);
INSERT INTO BoardModel VALUES (11,  4, 'QX411',  'MADI I/O Card.',                                     0, 0,  64,  64, 1);
INSERT INTO BoardModel VALUES (12,  4, 'QX412',  'Double MADI I/O Card.',                              0, 0, 128, 128, 1);
INSERT INTO BoardModel VALUES (20,  0, 'QX420',  'DSP Card.',                                          0, 0,   0,   0, 1);
INSERT INTO BoardModel VALUES (21,  0, 'QX425',  'Power Supply Module.',                               0, 0,   0,   0, 1);
INSERT INTO BoardModel VALUES (22,  0, 'QX426',  'Fan Module.',                                        0, 0,   0,   0, 1);
INSERT INTO BoardModel VALUES (23,  0, 'QX427',  'Synchronization Module.',                            0, 0,   0,   0, 1);
INSERT INTO BoardModel VALUES (30,  0, 'QX430',  'Controller Card.',                                   4, 4,   0,   0, 1);
INSERT INTO BoardModel VALUES (31,  0, 'QX431',  'Slave Controller Card.',                             4, 4,   0,   0, 1);
INSERT INTO BoardModel VALUES (243, 3, 'QX403I', '4 Microphone Lines Input Module.',                   0, 0,   4,   0, 1);

-- One row per card in a frame. RackSlot 1-21 rear, 22-41 front positions
-- 2-21, 42 controller card, 44 local panel module. The upgrade adds Backup,
-- BackupSlot, BackupEnd and BackupGroup.
CREATE TABLE Board (
  IdBoard INTEGER NOT NULL CONSTRAINT PK_BOARD PRIMARY KEY AUTOINCREMENT,
  IdRack INTEGER,
  RackSlot INTEGER,
  BoardModel INTEGER
);
CREATE INDEX IX_Board_Rack ON Board (IdRack, RackSlot);

-- The audio and data inputs and outputs of the boards. The book's physical
-- lines refer to them by IdKernelPhysicalLine.
CREATE TABLE KernelPhysicalLine (
  IdKernelPhysicalLine INTEGER NOT NULL CONSTRAINT PK_KERNELPHYSICALLINE PRIMARY KEY AUTOINCREMENT,
  IdBoard INTEGER,
  LineNumber INTEGER,
  LineStyle INTEGER,
  IOType INTEGER
);
CREATE INDEX IX_KernelPhysicalLine_Board ON KernelPhysicalLine (IdBoard, LineNumber);

-- Input and output types of lines and GPIO resources. The line editors
-- compare the texts "Input" and "Output" exactly.
CREATE TABLE IOTypes (
  IOType INTEGER NOT NULL CONSTRAINT PK_IOTYPES PRIMARY KEY,
  Description TEXT(30)
);
INSERT INTO IOTypes VALUES (1, 'Input');
INSERT INTO IOTypes VALUES (2, 'Output');

-- GPIO resources of the boards: GPIs numbered 1..NumGPI, then the GPOs.
CREATE TABLE IOResources (
  IdIOResource INTEGER NOT NULL CONSTRAINT PK_IORESOURCES PRIMARY KEY AUTOINCREMENT,
  IdBoard INTEGER,
  IOType INTEGER,
  IONumber INTEGER
);
CREATE INDEX IX_IOResources_Board ON IOResources (IdBoard);

-- GPIO resources with their type text, frame, slot and hardware id
-- "(frame,slot,number)"; a board above slot 41 reports slot 22. The books
-- read it through their link to the kernel.
CREATE VIEW vKernel_IOResources (IdIOResource, IdBoard, IOType, IONumber, IOTypeDesc, IdRack, RackSlot, HardwareId) AS
SELECT io.IdIOResource, io.IdBoard, io.IOType, io.IONumber, iot.Description, bo.IdRack, bo.RackSlot,
       '(' || bo.IdRack || ',' || CASE WHEN bo.RackSlot > 41 THEN 22 ELSE bo.RackSlot END || ',' || io.IONumber || ')'
FROM IOResources io
JOIN Board bo ON bo.IdBoard = io.IdBoard
LEFT JOIN IOTypes iot ON iot.IOType = io.IOType;

---------------------------------------------------------------------------
-- Per-card settings of the card families of the template. The tables of
-- the later families (QX413 to QX419, QXRVLN, MAC, VOIP) come with the
-- upgrade. Every card table deletes its rows with the board.
---------------------------------------------------------------------------

-- Analogue line cards (models 1, 4, 5, 8, 9, 10): one row per line.
CREATE TABLE QX401 (
  IdBoard INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Gain INTEGER,
  Phase BIT,
  CONSTRAINT PK_QX401 PRIMARY KEY (IdBoard, LineNumber),
  CONSTRAINT fk_Board_QX401 FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) ON UPDATE CASCADE ON DELETE CASCADE
);

-- Digital line cards (models 2, 6, 7): one row per line. The upgrade adds
-- Frequency.
CREATE TABLE QX402 (
  idBoard INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Phase BIT,
  CONSTRAINT PK_QX402 PRIMARY KEY (idBoard, LineNumber),
  CONSTRAINT fk_Board_QX402 FOREIGN KEY (idBoard) REFERENCES Board (IdBoard) ON UPDATE CASCADE ON DELETE CASCADE
);

-- Microphone cards (models 3, 243): one row per line. The upgrade adds
-- MicType.
CREATE TABLE QX403 (
  IdBoard INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Gain INTEGER,
  Phantom BIT,
  IsMic BIT,
  Phase BIT,
  CONSTRAINT PK_QX403 PRIMARY KEY (IdBoard, LineNumber),
  CONSTRAINT fk_Board_QX403 FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) ON UPDATE CASCADE ON DELETE CASCADE
);

-- MADI cards (models 11, 12, 225, 226): one row per card. The upgrade adds
-- AutoBackup, BackupSlot, Bandwidth1, Bandwidth2, TransportRouter,
-- RemoteSync, NoPattern, and turns SynchClock into SynchPriority.
CREATE TABLE QXMADI (
  IdBoard INTEGER NOT NULL,
  InterMadi1 BIT,
  InterMadi2 BIT,
  is64 BIT,
  idSatBoard1 INTEGER,
  idSatBoard2 INTEGER,
  idInterSatBoard1 INTEGER,
  idInterSatBoard2 INTEGER,
  is32_48 BIT,
  Fiber1 BIT,
  Fiber2 BIT,
  BackupMode BIT,
  TransportMode BIT,
  SendReturn BIT,
  SatelliteMode BIT,
  SynchClock BIT,
  CONSTRAINT PK_QXMADI PRIMARY KEY (IdBoard),
  CONSTRAINT fk_Board_QXMADI FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX IX_QXMADI_Sat1 ON QXMADI (idSatBoard1);
CREATE INDEX IX_QXMADI_Sat2 ON QXMADI (idSatBoard2);

-- DSP cards (model 20): the work mode, -1 while not set up.
CREATE TABLE QX420 (
  IdBoard INTEGER NOT NULL,
  WorkMode INTEGER,
  CONSTRAINT PK_QX420 PRIMARY KEY (IdBoard),
  CONSTRAINT fk_Board_QX420 FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) ON UPDATE CASCADE ON DELETE CASCADE
);

---------------------------------------------------------------------------
-- System events, external resources, books and the configuration stamp.
---------------------------------------------------------------------------

-- Event types of the system events.
CREATE TABLE SystemEventsType (
  EventType INTEGER NOT NULL CONSTRAINT PK_SYSTEMEVENTSTYPE PRIMARY KEY,
  Description TEXT(30)
);
INSERT INTO SystemEventsType VALUES (1, 'Alarm');
INSERT INTO SystemEventsType VALUES (2, 'Warning');

-- Events the controller raises; alarms of the books watch them by id. The
-- upgrade renames event 5 (DSP overload), deletes event 6 and adds the
-- line, Ethernet and control-unit alarms from key 13 on.
CREATE TABLE SystemEvents (
  IdSystemEvent INTEGER NOT NULL CONSTRAINT PK_SYSTEMEVENTS PRIMARY KEY AUTOINCREMENT,
  Name TEXT(30),
  Description TEXT(100),
  EventType INTEGER
);
INSERT INTO SystemEvents VALUES (1,  'CARDFAIL',     'Card Failure',             1);
INSERT INTO SystemEvents VALUES (2,  'CARDMISSING',  'Card Missing',             1);
INSERT INTO SystemEvents VALUES (3,  'CARDCHANGED',  'Card Changed',             1);
INSERT INTO SystemEvents VALUES (4,  'POWERFAIL',    'Power Supply Failure',     1);
INSERT INTO SystemEvents VALUES (5,  'CARDMALF',     'Card Malfunction',         1);
INSERT INTO SystemEvents VALUES (6,  'FANFAIL',      'Fan Failure',              1);
INSERT INTO SystemEvents VALUES (7,  'CTRLSWITCH',   'Controller Switch-over',   1);
INSERT INTO SystemEvents VALUES (8,  'CLOCKLOST',    'Clock Reference Lost',     1);
INSERT INTO SystemEvents VALUES (9,  'TEMPALARM',    'Temperature Alarm',        1);
INSERT INTO SystemEvents VALUES (10, 'NETLOST',      'Network Link Lost',        1);
INSERT INTO SystemEvents VALUES (11, 'AUDIOMOD',     'Audio Modulation',         1);
INSERT INTO SystemEvents VALUES (12, 'CONFIGCHANGE', 'Configuration Changed',    1);

-- Feature switches: 1 Force Schedule Status, 2 Optimized Codecs, 3 DSP Card.
-- The upgrade adds Description and Active and the three rows.
CREATE TABLE ExternalResources (
  IdExternalResource INTEGER NOT NULL CONSTRAINT PK_EXTERNALRESOURCES PRIMARY KEY AUTOINCREMENT,
  Name TEXT(50)
);

-- The books: one book database file "Book<IDBOOK>.zdb" each.
CREATE TABLE BOOKS (
  IDBOOK INTEGER NOT NULL CONSTRAINT PK_BOOKS PRIMARY KEY AUTOINCREMENT,
  NAME TEXT(30),
  ALIAS TEXT(100),
  IsActive BIT,
  IsBackup BIT,
  Send BIT,
  Wait BIT,
  BookHWId INTEGER
);

-- The hardware configuration stamp: one row; IdConfig holds 8 lowercase
-- hexadecimal digits (or is empty) and changes with every hardware change.
CREATE TABLE VersionHWConfig (
  IdConfig TEXT(10),
  VersionTables INTEGER
);
INSERT INTO VersionHWConfig VALUES ('', 1);

COMMIT;
