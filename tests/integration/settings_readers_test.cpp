// The window's settings file read by both front ends: zrt1ctl's own reader and the window's
// QSettings store must end up with the same port, address and time-out for any file, since
// zrt1ctl takes its defaults from what the operator last used in the window.
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/tform1.h"
#include "app/tupdown.h"
#include "cli/storedsettings.h"
#include "link/portmap.h"
#include "tests/support/portmapdir.h"

namespace {

using namespace std::string_literals;

// What a front end ends up using: the port (none when no port of the list is chosen), the unit
// address and the time-out in milliseconds.
struct Used {
    std::optional<std::string> port;
    int address;
    int timeout;
};

// EXPECT_EQ on Used needs this comparison. Optional ports compare equal when both are empty.
bool operator==(const Used& a, const Used& b) {
    return a.port == b.port && a.address == b.address && a.timeout == b.timeout;
}

// Lets gtest print a mismatched Used, with an empty port shown as "no port".
std::ostream& operator<<(std::ostream& out, const Used& u) {
    return out << "{" << u.port.value_or("no port") << ", " << u.address << ", " << u.timeout
               << "}";
}

struct Row {
    const char* name;
    std::optional<std::string> file; // none: no settings file at all
    Used expected;
};

// The expected port of rows where the stored number names no port of the list.
const std::optional<std::string> NoPort;
// Most rows put their keys under this section, since keys elsewhere are ignored by both readers.
const std::string Head = "[Connection]\n";

// CommPort is stored zero-based: 2 gives COM3, $A gives COM11 and 254 gives COM255, while -1 and
// 255 leave no port. Defaults are COM1, address 1 and 100 ms. An address of 0 becomes 1 and 40
// becomes 32, while 65543 becomes 7, that is 65543 - 65536. A time-out of 2147483647 is kept, but
// one more falls back to 100. After a list, @Variant number, @ByteArray, @Invalid or @Rect value,
// later keys keep their defaults.
const Row Rows[] = {
    {"missing file", std::nullopt, {"COM1", 1, 100}},
    {"empty file", ""s, {"COM1", 1, 100}},
    {"plain values", Head + "CommPort=2\nRtuAddr=7\nTimeout=250\n", {"COM3", 7, 250}},
    {"CRLF line ends",
     "[Connection]\r\nCommPort=2\r\nRtuAddr=7\r\nTimeout=250\r\n",
     {"COM3", 7, 250}},
    {"CR line ends", "[Connection]\rCommPort=2\rRtuAddr=7\rTimeout=250\r", {"COM3", 7, 250}},
    {"UTF-8 byte order mark", "\xEF\xBB\xBF[Connection]\nCommPort=2\n", {"COM3", 1, 100}},
    {"leading and trailing blanks",
     "  [ Connection ]  \n  CommPort  =  2  \n\tRtuAddr\t=\t7\t\nTimeout = 250 \n",
     {"COM3", 7, 250}},
    {"comments",
     "; first\n  [Connection]\n;CommPort=9\nCommPort=2 ; was 9\n  ; RtuAddr=9\n",
     {"COM3", 1, 100}},
    {"hex values", Head + "CommPort=$A\nRtuAddr=0x1f\nTimeout=x1F4\n", {"COM11", 31, 500}},
    {"values that do not convert",
     Head + "CommPort=two\nRtuAddr=7 7\nTimeout=\n",
     {"COM1", 1, 100}},
    {"out of range: low", Head + "CommPort=-1\nRtuAddr=0\nTimeout=-5\n", {NoPort, 1, -5}},
    {"out of range: high",
     Head + "CommPort=255\nRtuAddr=40\nTimeout=2147483647\n",
     {NoPort, 32, 2147483647}},
    {"out of range: 16-bit address",
     Head + "CommPort=254\nRtuAddr=65543\nTimeout=2147483648\n",
     {"COM255", 7, 100}},
    {"quotes", Head + "CommPort=\"2\"\nRtuAddr=\" 7\"\nTimeout=\"250 \"\n", {"COM3", 7, 100}},
    {"quoted semicolon and comma",
     Head + "CommPort=\"2;\"\nRtuAddr=\"7,8\"\nTimeout=250\n",
     {"COM1", 1, 250}},
    {"quote across lines", Head + "CommPort=\"2\n\"\nRtuAddr=7\n", {"COM1", 7, 100}},
    {"escapes", Head + "CommPort=\\x32\nRtuAddr=\\61\\x32\nTimeout=2\\q50\n", {"COM3", 12, 250}},
    {"escape \\x without digits", Head + "RtuAddr=5\\xg\n", {"COM1", 1, 100}},
    {"line continued", Head + "CommPort=1\\\n2\nRtuAddr=7\n", {"COM13", 7, 100}},
    {"zero byte",
     Head + "CommPort=4\0junk\nRtuAddr=\"7\\0x\"\nTimeout=2\\x10000\n"s,
     {"COM5", 7, 2}},
    {"list value stops loading",
     Head + "CommPort=2\nRtuAddr=5, 6\nTimeout=250\n",
     {"COM3", 1, 100}},
    {"list value first", Head + "CommPort=2,\nRtuAddr=7\n", {"COM1", 1, 100}},
    {"@Variant number stops loading",
     Head + "CommPort=2\nRtuAddr=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTimeout=250\n",
     {"COM3", 1, 100}},
    {"@Variant text",
     Head +
         "CommPort=2\nRtuAddr=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0\\x31\\0\\x32)\nTimeout=250\n",
     {"COM3", 12, 250}},
    {"@Variant text cut short",
     Head + "RtuAddr=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x8\\0\\x31)\n"
            "Timeout=250\n",
     {"COM1", 1, 250}},
    {"@Variant garbage stops loading",
     Head + "CommPort=@Variant(xy)\nRtuAddr=7\n",
     {"COM1", 1, 100}},
    {"@String text", Head + "CommPort=2\nRtuAddr=@String(12)\nTimeout=250\n", {"COM3", 12, 250}},
    {"@ByteArray stops loading",
     Head + "CommPort=2\nRtuAddr=@ByteArray(5)\nTimeout=250\n",
     {"COM3", 1, 100}},
    {"@Invalid stops loading", Head + "CommPort=@Invalid()\nRtuAddr=7\n", {"COM1", 1, 100}},
    {"@Rect stops loading",
     Head + "CommPort=2\nRtuAddr=@Rect(1 2 3 4)\nTimeout=250\n",
     {"COM3", 1, 100}},
    {"other @ texts are text",
     Head + "CommPort=@2\nRtuAddr=@Size(1)\nTimeout=250\n",
     {"COM1", 1, 250}},
    {"@@ stands for @", Head + "CommPort=@@\nRtuAddr=7\n", {"COM1", 7, 100}},
    {"missing [Connection] section",
     "CommPort=2\nRtuAddr=7\n[General]\nTimeout=250\n",
     {"COM1", 1, 100}},
    {"key path outside the section",
     "[General]\nConnection\\CommPort=2\nConnection/RtuAddr=7\n",
     {"COM1", 1, 100}},
    {"other sections",
     "[Window]\nCommPort=9\n[Connection]\nCommPort=2\n[Other]\nRtuAddr=9\n",
     {"COM3", 1, 100}},
    {"section under [Connection] sorting before the keys",
     Head + "CommPort=2\nRtuAddr=7\n[Connection\\A]\nCommPort=3\n",
     {"COM1", 1, 100}},
    {"section under [Connection] sorting after the keys",
     Head + "CommPort=2\nRtuAddr=7\n[Connection\\Z]\nCommPort=3\n",
     {"COM3", 7, 100}},
    {"names in another case",
     "[connection]\nCommPort=2\n[Connection]\ncommport=3\nRtuAddr=7\n",
     {"COM1", 7, 100}},
    {"escaped names", "[Conn%65ction]\nComm%50ort=2\nRtu%41ddr=7\n", {"COM3", 7, 100}},
    {"duplicate keys", Head + "CommPort=2\nRtuAddr=7\nCommPort=5\n", {"COM6", 7, 100}},
    {"duplicate sections",
     Head + "CommPort=2\n[Other]\nRtuAddr=9\n" + Head + "RtuAddr=8\n",
     {"COM3", 8, 100}},
    {"section without ']' spoils the file",
     Head + "CommPort=2\nRtuAddr=7\n[Other\n",
     {"COM1", 1, 100}},
    {"garbage",
     "\x01\x02garbage\xFF\xFE\n=\n==\n]\n" + Head + "CommPort=2\n\x7F\x80\nRtuAddr=7\n",
     {"COM3", 7, 100}},
};

// What zrt1ctl uses when neither --port, --address nor --timeout is given.
Used cliUses() {
    // zrt1ctl's own reader, fed the path it resolves for the settings file.
    const zcli::StoredConnection s = zcli::LoadStoredConnection(zcli::SettingsFile());
    return {s.port, s.address, s.timeout};
}

// What the window shows and uses right after start-up.
Used windowUses() {
    // Building the form runs its start-up loading of the stored connection. A combo index below 0
    // means no port of the list was chosen.
    TForm1 form;
    const int index = form.ui.ComboBoxCom->currentIndex();
    return {index < 0 ? NoPort : std::optional(form.ui.ComboBoxCom->currentText().toStdString()),
            form.ui.UpDown1->position(), form.Session.CommTimeout};
}

TEST(SettingsReaders, BothFrontEndsUseTheSameStoredConnection) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        // A fresh directory per row keeps the file one row wrote, or the one the window created,
        // from reaching the next row.
        const ztest::PortMapDir dir; // XDG_CONFIG_HOME of this row only
        if (row.file) {
            // Binary mode writes CR, CRLF, zero bytes and the byte order mark exactly as the row
            // gives them.
            std::ofstream(zlink::SettingsFilePath(), std::ios::binary) << *row.file;
        }
        // zrt1ctl reads first: the window creates a missing file.
        const Used cli = cliUses();
        const Used window = windowUses();
        // Both readers are held to the same expected value, so any disagreement fails at least one
        // of these checks.
        EXPECT_EQ(window, row.expected);
        EXPECT_EQ(cli, row.expected);
    }
}

} // namespace

// A QApplication must exist before any TForm1 is built, so this main creates one before running
// the tests.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
