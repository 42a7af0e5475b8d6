#pragma once
// The few operating-system and C-runtime services the portable core needs.

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Opens a file by wide path with mode "rb"; null when it cannot be opened.
std::FILE* OpenForReading(const std::wstring& path);

// Narrow document text to a wide path component, in the system ANSI code page on Windows and
// in the C library's multibyte encoding (the current locale) elsewhere.
std::wstring AnsiToWide(const std::string& text);

// The bytes that a wide path names here (the inverse of AnsiToWide): on Windows in the system
// ANSI code page; elsewhere backslashes become slashes, and characters the locale cannot convert
// were single bytes.
std::string NarrowPath(const std::wstring& path);

// True for the characters that end a folder in a path.
bool IsFolderSeparator(wchar_t c);

// Folder of the module that holds the engine, ending with its separator; empty when the
// module's path cannot be found.
std::wstring ModuleFolder();

// File name of the decoder library that lies beside the module.
extern const wchar_t* const kDecoderLibraryName;

// Folders the decoder library is looked for in, first to last, each ending with its separator:
// the module's own folder, where every build, the filter and the tool have it; on Linux then the
// private folder luseamless/ of the library folder that an installed module lies in, itself (the
// C library) or one of its subfolders (the GStreamer plugin, whose folder must hold plugins
// only). Only an empty folder when the module's path cannot be found.
std::vector<std::wstring> DecoderLibraryFolders();

using LibraryHandle = void*;
LibraryHandle LoadLibraryFile(const std::wstring& path);
void* FindSymbol(LibraryHandle library, const char* name);
void FreeLibraryFile(LibraryHandle library);

// The one message a user can ever see.
void ShowErrorMessage(const std::wstring& text, const std::wstring& caption);

}  // namespace platform
