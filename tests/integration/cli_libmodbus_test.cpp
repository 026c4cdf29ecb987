// The frames of zrt1ctl's writes, taken by libmodbus's RTU server, an independent slave, on a
// pseudo-terminal: zrt1ctl runs as a process on the slave end, the server on the master end.
#include <atomic>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <mutex>
#include <thread>

#include "ctlprocess.h"
#include "portmapdir.h"
#include "ptypeer.h"

namespace {

class CtlAgainstLibmodbus : public ::testing::Test {
  protected:
    void startServer(std::uint16_t version) {
        m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
        ASSERT_NE(m_ctx, nullptr);
        modbus_set_slave(m_ctx, 1);
        modbus_set_socket(m_ctx, peer.masterFd());
        modbus_set_indication_timeout(m_ctx, 0, 50000);
        m_map = modbus_mapping_new(0, 0, 23, 0);
        ASSERT_NE(m_map, nullptr);
        m_map->tab_registers[8] = version;
        m_map->tab_registers[11] = 1;
        const std::uint16_t params[] = {0, 0, 10, 10, 2, 2, 5, 100, 0, 0};
        for (int i = 0; i < 10; ++i)
            m_map->tab_registers[13 + i] = params[i];
        m_thread = std::thread([this] {
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            while (!m_stop) {
                const int rc = modbus_receive(m_ctx, query);
                if (rc <= 0)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_writes.push_back(ztest::ToHex(ztest::Bytes(query, query + rc)));
                }
                modbus_reply(m_ctx, query, rc, m_map);
            }
        });
    }
    void TearDown() override {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_map)
            modbus_mapping_free(m_map);
        if (m_ctx)
            modbus_free(m_ctx);
    }
    // The function-16 requests the server took.
    std::vector<std::string> writes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const std::string& f : m_writes)
            if (f.compare(3, 2, "10") == 0)
                out.push_back(f);
        return out;
    }

    ztest::PortMapDir dir;
    ztest::PtyPeer peer;
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_writes;
};

TEST_F(CtlAgainstLibmodbus, SetOfAFirmware3UnitWritesEightRegisters) {
    startServer(3);
    const auto r = ztest::RunCtl(
        {"set", "--port", peer.slavePath(), "-a", "1", "hold-open=2", "reach-open=10"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], "01 10 00 0D 00 08 10 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 "
                           "20 43");
}

TEST_F(CtlAgainstLibmodbus, SetOfAFirmware4UnitWritesTenWithRegister21AsZero) {
    startServer(4);
    m_map->tab_registers[21] = 77; // whatever the unit holds there, 0 is written
    const auto r = ztest::RunCtl({"set", "--port", peer.slavePath(), "-a", "1", "intermediate=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(m_map->tab_registers[21], 0);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], "01 10 00 0D 00 0A 14 00 00 00 00 00 0A 00 0A 00 02 00 02 00 05 00 64 "
                           "00 00 00 01 DD 89");
}

TEST_F(CtlAgainstLibmodbus, SendWritesOneCommandWord) {
    startServer(5);
    const std::pair<const char*, const char*> cases[] = {
        {"open", "01 10 00 00 00 01 02 00 01 67 90"},
        {"close", "01 10 00 00 00 01 02 00 02 27 91"},
        {"stop", "01 10 00 00 00 01 02 00 04 A7 93"},
        {"reset", "01 10 00 00 00 01 02 00 08 A7 96"},
    };
    for (const auto& [name, frame] : cases) {
        const auto r = ztest::RunCtl({"send", "--port", peer.slavePath(), "-a", "1", name});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(writes().empty());
        EXPECT_EQ(writes().back(), frame);
    }
    EXPECT_EQ(writes().size(), std::size(cases));
}

} // namespace
