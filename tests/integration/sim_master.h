#pragma once

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <modbus.h>
#include <string>
#include <vector>

#include "tests/support/simprocess.h"

// libmodbus as the independent master on a simulator's line: 19200 8N1, one slave address.
class SimMaster {
  public:
    SimMaster(const std::string& path, int slave, int timeoutMs = 500) {
        m_ctx = modbus_new_rtu(path.c_str(), 19200, 'N', 8, 1);
        if (m_ctx == nullptr)
            return;
        modbus_set_slave(m_ctx, slave);
        modbus_set_response_timeout(m_ctx, 0, static_cast<std::uint32_t>(timeoutMs) * 1000);
        m_connected = modbus_connect(m_ctx) == 0;
    }
    ~SimMaster() {
        if (m_ctx != nullptr) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    SimMaster(const SimMaster&) = delete;
    SimMaster& operator=(const SimMaster&) = delete;

    bool connected() const { return m_connected; }
    modbus_t* ctx() const { return m_ctx; }
    void setSlave(int slave) { modbus_set_slave(m_ctx, slave); }

    // Reads `count` registers from `first`; empty on failure (errno tells why).
    std::vector<std::uint16_t> read(int first, int count) {
        std::vector<std::uint16_t> regs(static_cast<std::size_t>(count));
        if (modbus_read_registers(m_ctx, first, count, regs.data()) != count)
            return {};
        return regs;
    }
    // Reads one register; -1 on failure.
    int reg(int r) {
        const auto v = read(r, 1);
        return v.empty() ? -1 : v[0];
    }
    // Writes with function 16; true when confirmed.
    bool write(int first, const std::vector<std::uint16_t>& values) {
        return modbus_write_registers(m_ctx, first, static_cast<int>(values.size()),
                                      values.data()) == static_cast<int>(values.size());
    }

  private:
    modbus_t* m_ctx = nullptr;
    bool m_connected = false;
};
