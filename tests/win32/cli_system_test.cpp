// zrt1ctl's Windows back ends: the window's settings read from the registry, the port texts
// that name a device, and the stop keys ending the poll pause.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "cli/console.h"
#include "cli/storedsettings.h"
#include "link/portmap.h"

namespace {

// --- the window's settings in the registry ----------------------------------------------------

// One stored value: its registry type and its bytes as stored (UTF-16 text for the string
// types, with or without the closing zero).
struct Stored {
    DWORD type;
    std::vector<BYTE> bytes;
};

Stored sz(const std::u16string& text, DWORD type = REG_SZ) {
    Stored s{type, {}};
    for (const char16_t c : text + u'\0') {
        s.bytes.push_back(static_cast<BYTE>(c & 0xFF));
        s.bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return s;
}
Stored dword(DWORD value) {
    return {REG_DWORD,
            {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
             static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)}};
}
// Text without its closing zero, as another program may store it.
Stored unterminated(const std::u16string& text) {
    Stored s = sz(text);
    s.bytes.resize(s.bytes.size() - 2);
    return s;
}

using Value = std::optional<Stored>; // none: the value is not there

struct Row {
    const char* name;
    bool withKey; // false: no Connection sub-key at all
    Value commPort, rtuAddr, timeout;
    std::optional<std::string> port;
    int address;
    std::int32_t timeoutMs;
};

const Value None;

const Row Rows[] = {
    {"no key", false, None, None, None, "COM1", 1, 100},
    {"empty key", true, None, None, None, "COM1", 1, 100},
    {"plain values", true, sz(u"4"), sz(u"7"), sz(u"250"), "COM5", 7, 250},
    {"expandable strings are text", true, sz(u"4", REG_EXPAND_SZ), sz(u"7", REG_EXPAND_SZ), None,
     "COM5", 7, 100},
    {"text without closing zero", true, unterminated(u"11"), None, unterminated(u"300"), "COM12", 1,
     300},
    {"only the text before a zero counts", true,
     sz(std::u16string(u"2\0"
                       u"9",
                       3)),
     None, None, "COM3", 1, 100},
    {"a number stops loading at once", true, dword(4), sz(u"7"), sz(u"250"), "COM1", 1, 100},
    {"a number stops loading later", true, sz(u"4"), sz(u"7"), dword(250), "COM5", 7, 100},
    {"a list of strings stops loading", true, sz(u"4"), sz(u"7", REG_MULTI_SZ), sz(u"250"), "COM5",
     1, 100},
    {"binary data stops loading", true, Stored{REG_BINARY, {'4', 0}}, None, None, "COM1", 1, 100},
    {"a byte array in text stops loading", true, sz(u"4"), sz(u"@ByteArray(7)"), sz(u"250"), "COM5",
     1, 100},
    {"text that is no number keeps the default", true, sz(u"x"), sz(u""), sz(u"250"), "COM1", 1,
     250},
    {"non-ASCII digits keep the default", true, sz(u"\uFF14"), None, None, "COM1", 1, 100},
    {"index past the list: no port", true, sz(u"255"), None, None, std::nullopt, 1, 100},
    {"negative index: no port", true, sz(u"-1"), None, None, std::nullopt, 1, 100},
    {"address kept within the list", true, None, sz(u"40"), None, "COM1", 32, 100},
    {"address as a 16-bit position", true, None, sz(u"65543"), None, "COM1", 7, 100},
    {"the last port", true, sz(u"254"), None, sz(u"0"), "COM255", 1, 0},
};

class RegistrySettings : public ::testing::TestWithParam<Row> {
  protected:
    // A key of the test's own, removed again afterwards.
    const std::string key =
        "Software\\Norvant\\ZRT1Setup-test\\" + std::to_string(GetCurrentProcessId());
    const std::wstring wideKey = std::wstring(key.begin(), key.end());

    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, wideKey.c_str()); }

    void store(HKEY connection, const wchar_t* name, const Value& v) {
        if (!v)
            return;
        ASSERT_EQ(RegSetValueExW(connection, name, 0, v->type, v->bytes.data(),
                                 static_cast<DWORD>(v->bytes.size())),
                  ERROR_SUCCESS);
    }
};

TEST_P(RegistrySettings, ReadsWhatTheWindowWouldStartWith) {
    const Row& row = GetParam();
    if (row.withKey) {
        HKEY connection = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (wideKey + L"\\Connection").c_str(), 0,
                                  nullptr, 0, KEY_SET_VALUE, nullptr, &connection, nullptr),
                  ERROR_SUCCESS);
        store(connection, L"CommPort", row.commPort);
        store(connection, L"RtuAddr", row.rtuAddr);
        store(connection, L"Timeout", row.timeout);
        RegCloseKey(connection);
    }
    const zcli::StoredConnection s = zcli::LoadStoredConnection(key);
    EXPECT_EQ(s.port, row.port);
    EXPECT_EQ(s.address, row.address);
    EXPECT_EQ(s.timeout, row.timeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrySettings, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(RegistrySettingsKey, IsTheWindowsKey) {
    EXPECT_EQ(zcli::SettingsFile(), "Software\\Norvant\\ZRT1Setup\\1.0");
}

// --- port texts -------------------------------------------------------------------------------

TEST(DevicePath, DeviceNamespaceAndSlashesNameADevice) {
    const struct {
        const char* text;
        bool device;
    } cases[] = {
        {"COM5", false},    {"com12", false},     {"\\\\.\\COM12", true}, {"\\\\.\\com5", true},
        {"//./COM5", true}, {"\\\\.COM5", false}, {"\\COM5", false},      {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zlink::IsDevicePath(c.text), c.device) << c.text;
}

// --- stop keys --------------------------------------------------------------------------------

// Ctrl+C sent to the program's own console ends the next pause, once: the pause after it waits
// again. The pause is long, so that only the stop can end it in a passing run.
TEST(StopKeys, CtrlCEndsThePauseOnce) {
    // The key goes to a console: the program gets one of its own when it was started without
    // one (under Wine, from a pipe); with a console already there this changes nothing.
    AllocConsole();
    zcli::CatchStopSignals();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    EXPECT_FALSE(zcli::PollPause(60000));
    EXPECT_TRUE(zcli::PollPause(1));
}

} // namespace
