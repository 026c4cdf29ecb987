/*
 * Checks the unit's register map against fixed tables of expected values. It covers the bit tables
 * of the status registers and which bits each feature level supports, and how a raw code picks an
 * entry from the two valve-state lists. It also covers how the firmware version sizes the poll and
 * setpoint blocks, each setpoint slot's range rule, the DIP word's decoding and each command's
 * bit. Each test walks a list of cases, with SCOPED_TRACE naming the failing register, code or
 * slot. AvailableMask turns a table and a level into one bitmask, so a whole register's
 * availability compares as a single number.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "device/commands.h"
#include "device/dipword.h"
#include "device/firmware.h"
#include "device/indications.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "device/valvestates.h"

namespace {

using namespace zdevice;

// The bits of a table that a unit of `level` supports.
std::uint16_t AvailableMask(const BitTable& table, int level) {
    // The mask is the OR of one bit per row that IsAvailable accepts; an empty table or a level
    // with no available rows gives 0, and two rows with the same bit would merge into one.
    std::uint16_t mask = 0;
    for (const BitIndication& e : table) {
        if (IsAvailable(e.availability, level))
            mask |= static_cast<std::uint16_t>(1u << e.bit);
    }
    return mask;
}

// Row i must describe bit i, so code can index a table directly by bit number; IoTable covers all
// 16 bits of its register, and the other tables stop below bit 15.
TEST(BitTables, RowsFollowTheBitsOfTheirRegister) {
    struct Shape {
        const BitTable& table;
        int reg;
        std::size_t size;
    };
    const Shape shapes[] = {
        {IoTable, RegIo, 16},
        {AbnormalTable, RegAbnormal, 14},
        {BlockReasonTable, RegBlockReasons, 14},
        {LastCommandTable, RegLastCommand, 13},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.reg);
        EXPECT_EQ(s.table.reg, s.reg);
        // ASSERT ends the whole test on a wrong size, so later tables are skipped rather than
        // indexed past their end.
        ASSERT_EQ(s.table.size, s.size);
        for (std::size_t i = 0; i < s.table.size; ++i) {
            EXPECT_EQ(s.table[i].bit, static_cast<int>(i));
            EXPECT_TRUE(s.table[i].caption != nullptr && s.table[i].caption[0] != '\0');
        }
    }
    // StatusBitTables lists the four tables from the I/O register to the last-command register.
    ASSERT_EQ(std::size(StatusBitTables), 4u);
    EXPECT_EQ(StatusBitTables[0].reg, RegIo);
    EXPECT_EQ(StatusBitTables[3].reg, RegLastCommand);
}

TEST(BitTables, AvailabilityFollowsTheFeatureLevel) {
    struct Case {
        const BitTable& table;
        int level;
        std::uint16_t available;
    };
    // Example for 0x6DBF: bits 6, 9, 12 and 15 are clear (0x6DBF = 0110 1101 1011 1111), and
    // moving to level 3 sets bit 15 and clears 13 and 14, which gives 0x8DBF.
    const Case cases[] = {
        // Register 1: lubrication (6, 9, 12) never; interlock (13, 14) at 1 and 2; local
        // mode (15) from 3.
        {IoTable, 1, 0x6DBF},
        {IoTable, 2, 0x6DBF},
        {IoTable, 3, 0x8DBF},
        {IoTable, 5, 0x8DBF},
        {AbnormalTable, 1, 0x3FFF},
        {AbnormalTable, 5, 0x3FFF},
        // Register 5: lubrication (9) never, interlock (10) at 1 and 2, failure (13) from 2.
        {BlockReasonTable, 1, 0x1DFF},
        {BlockReasonTable, 2, 0x3DFF},
        {BlockReasonTable, 3, 0x39FF},
        {BlockReasonTable, 4, 0x39FF},
        // Register 6: lubrication (8) never, external push-buttons (9 to 12) from 3.
        {LastCommandTable, 2, 0x00FF},
        {LastCommandTable, 3, 0x1EFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("register " + std::to_string(c.table.reg) + ", level " +
                     std::to_string(c.level));
        EXPECT_EQ(AvailableMask(c.table, c.level), c.available);
    }
}

TEST(BitTables, CaptionsOfTheWindow) {
    EXPECT_STREQ(IoTable[15].caption, "Режим внешнего упр. МЕСТНЫЙ");
    EXPECT_STREQ(BlockReasonTable[10].caption, "Аппаратная блокировка");
    EXPECT_STREQ(BlockReasonTable[13].caption, "Авария");
    EXPECT_STREQ(AbnormalTable[13].caption, "Превышено время дохода КВЗ");
    EXPECT_STREQ(LastCommandTable[12].caption, "Сброс защит с внешних кнопок");
}

// Codes outside the mapped set, such as 2, 4, 7, 27, 100 and 65535, all fall to entry 0; mapped
// codes are scattered, e.g. 3 goes to entry 8 and 21 to entry 2.
TEST(ValveStates, DetailedCodePicksItsEntry) {
    const struct {
        std::uint16_t reg2;
        int entry;
    } cases[] = {
        {0, 0},  {1, 1},   {2, 0},  {3, 8},   {4, 0},   {5, 15},  {6, 16},
        {7, 0},  {20, 0},  {21, 2}, {22, 3},  {26, 7},  {27, 0},  {40, 0},
        {41, 9}, {46, 14}, {47, 0}, {100, 0}, {255, 0}, {256, 0}, {65535, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg2);
        EXPECT_EQ(ValveState1Entry(c.reg2), c.entry);
    }
    EXPECT_STREQ(ValveState1Entries[ValveState1Entry(22)].caption, "Доход до КВО");
    EXPECT_STREQ(ValveState1Entries[ValveState1Entry(2)].caption, "Неисправность блока");
}

// Codes 0 to 7 keep their own number as the entry, and any code above 7 lands on entry 7, the
// hidden one.
TEST(ValveStates, ShortCodeAboveSixPicksTheHiddenEntry) {
    const struct {
        std::uint16_t reg3;
        int entry;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {6, 6}, {7, 7}, {9, 7}, {65535, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg3);
        EXPECT_EQ(ValveState2Entry(c.reg3), c.entry);
    }
    EXPECT_STREQ(ValveState2Entries[ValveState2Entry(4)].caption, "Закрытие");
    EXPECT_TRUE(ValveState2Entries[ValveState2Entry(9)].hidden);
}

// Entry 17 of the first list and entry 7 of the second are the only hidden ones, so each hidden
// entry sits at the end of its list.
TEST(ValveStates, OnlyTheLastEntryOfEachListIsHidden) {
    ASSERT_EQ(ValveState1EntryCount, 18);
    ASSERT_EQ(ValveState2EntryCount, 8);
    for (int i = 0; i < ValveState1EntryCount; ++i)
        EXPECT_EQ(ValveState1Entries[i].hidden, i == 17) << i;
    for (int i = 0; i < ValveState2EntryCount; ++i)
        EXPECT_EQ(ValveState2Entries[i].hidden, i == 7) << i;
    EXPECT_STREQ(ValveState1Entries[17].caption, "Неизвестное");
}

// Versions 0 to 3 give a 22-register poll and 8 setpoints, and versions from 4 up give 23 and 10;
// of the cases, only versions 1 to 5 count as supported.
TEST(Firmware, VersionSizesTheSession) {
    const struct {
        unsigned version;
        int poll;
        int setpoints;
        bool supported;
    } cases[] = {
        {0, 22, 8, false}, {1, 22, 8, true},   {3, 22, 8, true},       {4, 23, 10, true},
        {5, 23, 10, true}, {6, 23, 10, false}, {65535, 23, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(PollCountFor(c.version), c.poll);
        EXPECT_EQ(SetpointCountFor(c.version), c.setpoints);
        EXPECT_EQ(IsSupportedVersion(c.version), c.supported);
    }
    // The ten setpoints of version 5 end exactly at RegisterCount, so they are the last registers
    // of the map.
    EXPECT_EQ(RegFirstSetpoint + SetpointCountFor(5), RegisterCount);
}

// Slots 0 and 1 allow 0 or 3 to 255, slots 2, 3 and 6 allow 3 to 255, slots 4 and 5 allow 0 to
// 255, and slot 7 allows 50 to 1000. Slots 8 and 9 and indices outside the slots reject every
// value.
TEST(Setpoints, RangeRulePerSlot) {
    const struct {
        int slot;
        std::int32_t value;
        bool ok;
    } cases[] = {
        {0, 0, true},          {0, 1, false},  {0, 2, false},  {0, 3, true},    {0, 255, true},
        {0, 256, false},       {0, -1, false}, {1, 0, true},   {1, 2, false},   {1, 255, true},
        {2, 0, false},         {2, 3, true},   {3, 0, false},  {3, 256, false}, {6, 0, false},
        {6, 3, true},          {4, 0, true},   {4, 255, true}, {4, -1, false},  {5, 0, true},
        {5, 256, false},       {7, 49, false}, {7, 50, true},  {7, 1000, true}, {7, 1001, false},
        {8, 0, false},         {9, 0, false},  {9, 1, false},  {10, 5, false},  {-1, 5, false},
        {0, INT32_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", value " + std::to_string(c.value));
        EXPECT_EQ(SetpointInRange(c.value, c.slot), c.ok);
    }
}

TEST(Setpoints, SlotsAndTheirControls) {
    for (int i = 0; i < SetpointSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SetpointSlots[i].reg, RegFirstSetpoint + i);
        // Only the first eight slots, 0 to 7, have an edit control.
        const bool hasEdit = i < 8;
        EXPECT_EQ(SlotHasEdit(i), hasEdit);
    }
    // The first caption writes the seconds with the Cyrillic letter, the next ones with the
    // Latin c; the invalid-value message repeats them byte for byte.
    EXPECT_NE(std::strstr(SetpointSlots[0].caption, "255 \xD1\x81, 0"), nullptr);
    EXPECT_NE(std::strstr(SetpointSlots[1].caption, "255 c, 0"), nullptr);
    // The range in this caption matches slot 7's rule, 50 to 1000.
    EXPECT_STREQ(SetpointSlots[7].caption, "Антидребезг КВ (50...1000 мс):");
    EXPECT_STREQ(IntermediateListTexts[0], "Не горят, разомкнуты");
    EXPECT_STREQ(IntermediateListTexts[1], "Горят, замкнуты");
}

// In these cases the address is the low five bits, with 0 read as 32, so 0x0020 gives 32 and
// 0x3FE1 gives 1. Bit 14 alone picks the closed switch type, as 0x4000 shows, and bit 15 alone
// picks 110, as 0x8005 shows.
TEST(DipWord, DecodesAddressSwitchTypeAndCoilVoltage) {
    const struct {
        std::uint16_t word;
        int address;
        const char* switchType;
        const char* voltage;
    } cases[] = {
        {0x0000, 32, "Нормально открытый", "24"}, {0x0005, 5, "Нормально открытый", "24"},
        {0x001F, 31, "Нормально открытый", "24"}, {0x0020, 32, "Нормально открытый", "24"},
        {0xC003, 3, "Нормально закрытый", "110"}, {0x8005, 5, "Нормально открытый", "110"},
        {0x4000, 32, "Нормально закрытый", "24"}, {0x3FE1, 1, "Нормально открытый", "24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(DipAddress(c.word), c.address);
        EXPECT_STREQ(LimitSwitchTypeText(c.word), c.switchType);
        EXPECT_STREQ(CoilVoltageText(c.word), c.voltage);
    }
    // Encoding an address and decoding it again returns the same address, including 32, which the
    // decoder reads from a zero field.
    EXPECT_EQ(DipAddress(DipBitsForAddress(32)), 32);
    EXPECT_EQ(DipAddress(DipBitsForAddress(17)), 17);
}

TEST(Commands, EachCommandIsOneBit) {
    const std::uint16_t commands[] = {CmdOpen, CmdClose, CmdStop, CmdResetProtections,
                                      CmdLubricate};
    // The five commands use bits 0, 1, 2, 3 and 7, one bit each.
    const int bits[] = {0, 1, 2, 3, 7};
    for (std::size_t i = 0; i < std::size(commands); ++i)
        EXPECT_EQ(commands[i], 1u << bits[i]);
}

} // namespace
