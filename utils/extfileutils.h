#pragma once

// Extfileutils: helpers for file names, paths, command lines, backup and temporary files,
// directories and version information. Texts are the program's single-byte Windows-1251
// strings.
//
// Path separators:
//  - "\" separates folders everywhere, as in Windows paths; a drive is a letter and ":" ("C:"),
//    a network path starts with "\\server".
//  - On Linux, "/" separates folders as well in the functions that find folder boundaries or
//    reach the file system: ExtractFileNameEx, MakeBakName, CompressFilePath (which then
//    writes "..." followed by the separator it found), ForceDirectories2, FileSize,
//    CreateBakFile, CreateFileCopy, GetTemporaryFileNameEx, GetVersionStr and
//    GetVersionInfo. The functions that reach the file system hand the system the path with
//    every "\" turned into "/", so a backslash cannot be part of a file name there.
//  - On Windows only "\" separates folders, and the file functions hand the path to the system
//    unchanged: drive letters and "\\server\share" paths reach the file system as written.
//  - Server paths and command lines (SplitServerPath, ExtractServerName, RemoveServerName,
//    SplitCmdLine) are Windows notions and know only "\" and ":".
// A blank is any character with a code of 32 or less; trimming removes blanks at both ends.
// Letters, where a rule tests for one, are the ASCII letters.

#include "zrtutilsexport.h"

#include <cstdint>
#include <string>

#if defined(_WIN32)
// The system's own fixed version record.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winver.h>
#else
// The fixed part of a version block (VS_FIXEDFILEINFO, 52 bytes).
struct tagVS_FIXEDFILEINFO {
    std::uint32_t dwSignature;
    std::uint32_t dwStrucVersion;
    std::uint32_t dwFileVersionMS;
    std::uint32_t dwFileVersionLS;
    std::uint32_t dwProductVersionMS;
    std::uint32_t dwProductVersionLS;
    std::uint32_t dwFileFlagsMask;
    std::uint32_t dwFileFlags;
    std::uint32_t dwFileOS;
    std::uint32_t dwFileType;
    std::uint32_t dwFileSubtype;
    std::uint32_t dwFileDateMS;
    std::uint32_t dwFileDateLS;
};
using VS_FIXEDFILEINFO = tagVS_FIXEDFILEINFO;
#endif
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 52 bytes");

// False when the trimmed name is empty or the name holds any of \ / [ ] : | < > + = ; , ? * ".
ZRTUTILS_EXPORT bool ValidateFileName(const std::string& fileName);
// Shortens a path for display by replacing whole folders with "...\"; the file-name part is
// never shortened, so the result may stay longer than maxLength.
ZRTUTILS_EXPORT std::string CompressFilePath(const std::string& path, std::int32_t maxLength);
// The part after the last separator or ":"; without its last "." and what follows when
// keepExtension is false.
ZRTUTILS_EXPORT std::string ExtractFileNameEx(const std::string& path, bool keepExtension);
// "\\srv\share\x" -> "srv", "share\x"; "host:C:\x" -> "host", "C:\x"; a local path such as
// "C:\data" or "dir\file" has no server.
ZRTUTILS_EXPORT void SplitServerPath(const std::string& path, std::string& server,
                                     std::string& localPath);
ZRTUTILS_EXPORT std::string ExtractServerName(const std::string& path,
                                              const std::string& defaultServer);
ZRTUTILS_EXPORT std::string RemoveServerName(const std::string& path);
// Splits a command line at the first space, or after a program name in double quotes; returns
// the program. Without such a delimiter the whole command line is the program, unchanged.
ZRTUTILS_EXPORT std::string SplitCmdLine(const std::string& commandLine, std::string& parameters);
ZRTUTILS_EXPORT std::string SplitCmdLine(const std::string& commandLine);
// "report.txt" -> "report.~txt" (at most 255 characters of extension), "file" -> "file.~".
ZRTUTILS_EXPORT std::string MakeBakName(const std::string& fileName);

// Creates a directory and every missing parent. True when it exists afterwards, or is a bare
// drive ("C:") or a root, or cannot be inspected for lack of permission. An empty name gives
// false with errno set to ENOENT (on Windows: the last error ERROR_INVALID_NAME, 123); any other
// failure leaves errno (the last error) as the failing call set it.
ZRTUTILS_EXPORT bool ForceDirectories2(const std::string& directory);
// Size in bytes of the first entry (in name order) that matches the name, which may hold the
// wildcards * and ?; a directory, a pipe, a device or a socket counts as 0 bytes, and 0 when
// nothing matches.
ZRTUTILS_EXPORT std::int64_t FileSize(const std::string& fileName);
// Moves the file to its MakeBakName name, replacing an older backup. True when the file does
// not exist or was moved. False at once, moving nothing, when the name or the backup name is a
// pipe, a device or a socket.
ZRTUTILS_EXPORT bool CreateBakFile(const std::string& fileName);
// Deletes the destination, then copies the source over it when the source exists. False when
// the destination cannot be deleted or the copy fails (a partly written copy is removed).
// True when the source is missing (the destination is then gone) and when source and
// destination are the same file (which is left alone). False at once, touching nothing, when
// the source or the destination is a pipe, a device or a socket: such a source cannot be
// copied (it may never end, or never begin) and such a destination is not replaced.
ZRTUTILS_EXPORT bool CreateFileCopy(const std::string& source, const std::string& destination);
// Creates a new empty file with a unique name in the directory (current directory when
// empty) from the first three characters of the prefix, and returns its name. When that
// fails it tries up to 1000 names "<directory>/<prefix><hex>.tmp" (hex 0-FFFE), each created
// exclusively; an empty text when none could be created. The first argument is ignored.
ZRTUTILS_EXPORT std::string GetTemporaryFileNameEx(const std::string& ignored,
                                                   const std::string& prefix,
                                                   const std::string& directory);

// Version information of a file: a version block in the layout of a Windows version resource,
// found in the ".zrt_version" section of an ELF file or as the RT_VERSION resource of a
// Windows PE file. An empty file name reads the running program's own file. Only a regular
// file is read: a pipe, a device, a socket or a directory has no version, and the answer
// never waits for one.
//
// One string of the block: the value of `key` in the first string table of the translation
// table that holds a non-empty value for it, converted to Windows-1251 (characters the code
// page lacks become '?'). The default when the file has no valid block or no such value.
ZRTUTILS_EXPORT std::string GetVersionStr(const std::string& fileName, const std::string& key,
                                          const std::string& defaultValue);
// Copies the fixed part (at most 52 bytes, as many as the block holds) into `info`. False,
// with `info` untouched, when the file has no valid block or the block no fixed part.
ZRTUTILS_EXPORT bool GetVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info);
