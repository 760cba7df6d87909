/* The external switching database (Firebird 3): the tables TalmaroSetup
   mirrors each full send into. Run with isql-fb on a database just created
   with CREATE DATABASE; every text column is UTF8, so names arrive with their
   letters whatever the database's default character set.

   Every row of a frame carries its IDFRAME; a frame's rows are replaced as a
   whole at each send. The keys are those a sound send never breaks: one row
   per frame, board slot, card line, logic line and crosspoint. */

SET SQL DIALECT 3;

CREATE TABLE FRAMES (
  IDFRAME INTEGER NOT NULL PRIMARY KEY,
  IP VARCHAR(64) CHARACTER SET UTF8 NOT NULL UNIQUE,
  NAME VARCHAR(255) CHARACTER SET UTF8
);

CREATE TABLE Boards (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  Card INTEGER,
  tdm INTEGER,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QX401 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Gain INTEGER,
  PRIMARY KEY (IdFrame, Slot, LineNumber)
);

CREATE TABLE QX402 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Frequency INTEGER,
  PRIMARY KEY (IdFrame, Slot, LineNumber)
);

CREATE TABLE QX403 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  LineNumber INTEGER NOT NULL,
  Gain INTEGER,
  Line INTEGER,
  Phantom SMALLINT,
  PRIMARY KEY (IdFrame, Slot, LineNumber)
);

CREATE TABLE QX413 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  Channels INTEGER,
  Tmode SMALLINT,
  Sync SMALLINT,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QX415 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  ichannels INTEGER,
  ochannels INTEGER,
  master SMALLINT,
  fibre SMALLINT,
  link INTEGER,
  impedance SMALLINT,
  CRC4 SMALLINT,
  framing SMALLINT,
  cable SMALLINT,
  distance INTEGER,
  threshold INTEGER,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QX416 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  Promiscue SMALLINT,
  Mcfilter SMALLINT,
  Broadcast SMALLINT,
  Peth SMALLINT,
  Emw SMALLINT,
  Ipv6 SMALLINT,
  Arp SMALLINT,
  Ipv4 SMALLINT,
  Ieee SMALLINT,
  mac VARCHAR(64) CHARACTER SET UTF8,
  msb INTEGER,
  lsb INTEGER,
  SpeedDuplex INTEGER,
  mchash VARCHAR(255) CHARACTER SET UTF8,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QX417 (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  Enabled1 SMALLINT,
  Enabled2 SMALLINT,
  Power1 SMALLINT,
  Power2 SMALLINT,
  Messages INTEGER,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QXMADI (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  madi1 INTEGER,
  madi2 INTEGER,
  is64_56 SMALLINT,
  tmode SMALLINT,
  synch SMALLINT,
  is32_48 SMALLINT,
  Fo1 SMALLINT,
  Fo2 SMALLINT,
  Backup SMALLINT,
  ip1 VARCHAR(64) CHARACTER SET UTF8,
  ip2 VARCHAR(64) CHARACTER SET UTF8,
  offset1 INTEGER,
  offset2 INTEGER,
  Slavesynch1 SMALLINT,
  Slavesynch2 SMALLINT,
  PRIMARY KEY (IdFrame, Slot)
);

CREATE TABLE QXRVLN (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  Slot INTEGER NOT NULL,
  Interface INTEGER NOT NULL,
  Channels INTEGER,
  IP VARCHAR(64) CHARACTER SET UTF8,
  PRIMARY KEY (IdFrame, Slot, Interface)
);

CREATE TABLE Linputs (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  IdInput INTEGER NOT NULL,
  Name VARCHAR(255) CHARACTER SET UTF8,
  LayerCount INTEGER,
  RoutingMode INTEGER,
  PRIMARY KEY (IdFrame, IdInput)
);

CREATE TABLE Linputlayers (
  IdFrame INTEGER NOT NULL,
  IdInput INTEGER NOT NULL,
  IdHWLine INTEGER,
  Layer INTEGER,
  IdsignalType INTEGER,
  AudioProcess SMALLINT,
  IOType INTEGER,
  FOREIGN KEY (IdFrame, IdInput) REFERENCES Linputs (IdFrame, IdInput)
);

CREATE TABLE Loutputs (
  IdFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  IdOutput INTEGER NOT NULL,
  Name VARCHAR(255) CHARACTER SET UTF8,
  LayerCount INTEGER,
  PRIMARY KEY (IdFrame, IdOutput)
);

CREATE TABLE Loutputlayers (
  IdFrame INTEGER NOT NULL,
  IdOutput INTEGER NOT NULL,
  IdHWLine INTEGER,
  Layer INTEGER,
  IdsignalType INTEGER,
  AudioProcess SMALLINT,
  IOType INTEGER,
  FOREIGN KEY (IdFrame, IdOutput) REFERENCES Loutputs (IdFrame, IdOutput)
);

CREATE TABLE LCrosspoints (
  IdCrosspoint INTEGER NOT NULL PRIMARY KEY,
  IdOutFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  IdInFrame INTEGER NOT NULL REFERENCES FRAMES (IDFRAME),
  IdInput INTEGER,
  IdOutput INTEGER
);

COMMIT;
