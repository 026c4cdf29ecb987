#pragma once

#include <QByteArray>

// The window's settings store as the settings tests see it: filled before the window starts and
// read back after it has closed. On Linux the settings file, byte for byte; on Windows the
// registry key, shown in the form of that file: a "[Name]" line per sub-key (values of the key
// itself under "[.]"), then a "Name=value" line per string value, ordered by name.
namespace ztest {

// Whether the store exists: the file, the key.
bool StoreExists();

// Makes the section Connection hold `lines` ("Name=value\n" each). On Linux the file is
// "[Connection]\n" and the lines as they are. On Windows each line is one value: a string value
// (REG_SZ) of the text after '=', zero bytes in it kept, unless that text is written as in a
// .reg file: "dword:0000001f" a number, "hex:31,00" raw bytes, "hex(N):31,00" bytes of value
// type N (2: expandable text, 7: text list).
void PutConnection(const QByteArray& lines);

// What the store holds, in the form above. On Windows a value that is not a string value with
// its terminating zero shows as "Name=(type T, N bytes)".
QByteArray StoreContent();

} // namespace ztest
