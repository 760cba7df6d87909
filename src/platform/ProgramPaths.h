#pragma once
// Where the running program lives. The settings file, the dictionary and
// DSP.INI sit beside the executable; tests point this at a private folder.

#include <QString>

namespace talmaro {

// Full path of the running program (QCoreApplication::applicationFilePath()
// unless overridden).
QString ProgramFilePath();
// Folder of the program, ending with "/".
QString ProgramFolder();
// Replace the program path for the rest of the process (tests, tools).
// An empty path returns to the real one.
void SetProgramFilePath(const QString& path);

// Replace the extension of a file name (with or without folder) by Ext,
// which includes its dot (".INI"). A name without extension gets Ext appended.
QString ChangeFileExt(const QString& fileName, const QString& ext);

}  // namespace talmaro
